// A move-only owner for any Win32 handle type, closed by a traits class.
#pragma once

#include <windows.h>

#include <utility>

namespace svt {

// Traits supplies the Handle type, an Invalid() sentinel, IsValid() and Close(); IsValid decides
// both the bool conversion and whether Close is called.
template <typename Traits>
class UniqueHandle {
public:
    using Handle = typename Traits::Handle;

    UniqueHandle() = default;
    explicit UniqueHandle(Handle h) : handle_(h) {}
    ~UniqueHandle() { reset(); }

    UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        // The self-move check keeps reset from closing the handle it is about to keep.
        if (this != &other) reset(other.release());
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;

    Handle get() const { return handle_; }
    explicit operator bool() const { return Traits::IsValid(handle_); }

    // For APIs that return a handle through an out parameter.
    Handle* put() {
        // Any handle already held is closed first, so an API that fills the out parameter cannot
        // leak it.
        reset();
        return &handle_;
    }

    // Hands the handle out without closing it and leaves this owner invalid.
    Handle release() { return std::exchange(handle_, Traits::Invalid()); }

    void reset(Handle h = Traits::Invalid()) {
        // Only valid handles are closed: resetting a FileHandle that holds INVALID_HANDLE_VALUE
        // does nothing.
        if (Traits::IsValid(handle_)) Traits::Close(handle_);
        handle_ = h;
    }

private:
    Handle handle_ = Traits::Invalid();
};

// Kernel objects that use NULL for "none": events, threads, mutexes, processes.
struct KernelHandleTraits {
    using Handle = HANDLE;
    static Handle Invalid() { return nullptr; }
    // Both null and INVALID_HANDLE_VALUE count as none, so neither failure value ever reaches
    // CloseHandle.
    static bool IsValid(Handle h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
    static void Close(Handle h) { CloseHandle(h); }
};
using KernelHandle = UniqueHandle<KernelHandleTraits>;

// File handles, which use INVALID_HANDLE_VALUE for "none".
struct FileHandleTraits {
    using Handle = HANDLE;
    static Handle Invalid() { return INVALID_HANDLE_VALUE; }
    static bool IsValid(Handle h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
    static void Close(Handle h) { CloseHandle(h); }
};
using FileHandle = UniqueHandle<FileHandleTraits>;

// Registry keys use null for none and are closed with RegCloseKey.
struct RegKeyTraits {
    using Handle = HKEY;
    static Handle Invalid() { return nullptr; }
    static bool IsValid(Handle h) { return h != nullptr; }
    static void Close(Handle h) { RegCloseKey(h); }
};
using RegKey = UniqueHandle<RegKeyTraits>;

// Search handles from FindFirstFile use INVALID_HANDLE_VALUE for none and must be closed with
// FindClose.
struct FindHandleTraits {
    using Handle = HANDLE;
    static Handle Invalid() { return INVALID_HANDLE_VALUE; }
    static bool IsValid(Handle h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
    static void Close(Handle h) { FindClose(h); }
};
using FindHandle = UniqueHandle<FindHandleTraits>;

}  // namespace svt
