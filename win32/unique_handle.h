#pragma once

// The owner of one handle, without <windows.h>, so that the headers of the
// forms can hold theirs; the kinds of handle that need the system's types are
// in handles.h.

#include <utility>

namespace nivra::win32 {

// Owns one handle and closes it on every way out.
template <typename Traits>
class UniqueHandle {
public:
    using H = typename Traits::Handle;

    UniqueHandle() = default;
    explicit UniqueHandle(H h) : h_(h) {}
    ~UniqueHandle() { reset(); }
    UniqueHandle(UniqueHandle&& other) noexcept : h_(std::exchange(other.h_, Traits::Invalid())) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept
    {
        if (this != &other) {
            reset();
            h_ = std::exchange(other.h_, Traits::Invalid());
        }
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;

    H get() const { return h_; }
    explicit operator bool() const { return h_ != Traits::Invalid(); }
    H release() { return std::exchange(h_, Traits::Invalid()); }
    void reset(H h = Traits::Invalid())
    {
        if (h_ != Traits::Invalid()) Traits::Close(h_);
        h_ = h;
    }
    // For a call that hands the new handle out through a pointer.
    H* put()
    {
        reset();
        return &h_;
    }

private:
    H h_ = Traits::Invalid();
};

// A font or a bitmap (an HGDIOBJ, which is void* to the system too).
struct GdiObjectTraits {
    using Handle = void*;
    static Handle Invalid() { return nullptr; }
    static void Close(Handle object);  // DeleteObject, in forms.cpp
};

using UniqueGdiObject = UniqueHandle<GdiObjectTraits>;

}  // namespace nivra::win32
