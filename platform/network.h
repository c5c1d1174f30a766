#pragma once

namespace nivra {

class Connectivity {
public:
    virtual ~Connectivity() = default;

    // One question to the system whether an internet connection exists.
    virtual bool IsConnected() = 0;
};

}  // namespace nivra
