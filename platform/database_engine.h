#pragma once

namespace nivra {

// The Borland Database Engine, used only as a presence test.
class DatabaseEngine {
public:
    virtual ~DatabaseEngine() = default;

    // True when the engine initialises with its default settings.
    virtual bool IsDatabaseEngineReady() = 0;
};

}  // namespace nivra
