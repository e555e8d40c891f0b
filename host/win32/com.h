// COM plumbing for the WebView2 interfaces of webview2.h: an owning reference, and handler objects
// (IUnknown + Invoke) made from a function.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <type_traits>
#include <utility>

#include "win32/webview2.h"

namespace quillmere::win32 {

// Holds one reference to a COM object and releases it when it goes.
template <class T>
class ComRef {
public:
    ComRef() = default;
    // Takes over a reference the caller already holds.
    explicit ComRef(T* object) : object_(object) {}
    // Adds a reference of its own.
    static ComRef retain(T* object) {
        if (object != nullptr) object->lpVtbl->AddRef(object);
        return ComRef(object);
    }
    ComRef(const ComRef& other) : object_(other.object_) {
        if (object_ != nullptr) object_->lpVtbl->AddRef(object_);
    }
    ComRef(ComRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    ComRef& operator=(ComRef other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }
    ~ComRef() { reset(); }

    void reset() {
        if (T* object = std::exchange(object_, nullptr)) object->lpVtbl->Release(object);
    }
    T* get() const { return object_; }
    // For an [out] parameter: drops what it held and takes the reference the call hands out.
    T** put() {
        reset();
        return &object_;
    }
    explicit operator bool() const { return object_ != nullptr; }

private:
    T* object_ = nullptr;
};

namespace detail {

template <class Slot>
struct InvokeSlot;
template <class Interface, class... Arguments>
struct InvokeSlot<HRESULT (*)(Interface*, Arguments...)> {
    using Body = std::function<HRESULT(Arguments...)>;
    template <class Handler>
    static HRESULT STDMETHODCALLTYPE invoke(Interface* self, Arguments... arguments) {
        return reinterpret_cast<Handler*>(self)->body(arguments...);
    }
};

}  // namespace detail

// A handler object of `Interface` whose Invoke runs `body`; reference-counted, freed at the last Release.
template <class Interface>
class Handler {
    using Vtbl = std::remove_cvref_t<decltype(*std::declval<Interface>().lpVtbl)>;
    using Slot = detail::InvokeSlot<decltype(Vtbl::Invoke)>;

public:
    using Body = typename Slot::Body;

    static ComRef<Interface> make(Body body) {
        return ComRef<Interface>(reinterpret_cast<Interface*>(new Handler(std::move(body))));
    }

    const Vtbl* vtbl = &kVtbl;  // first, where the interface pointer points
    std::atomic<ULONG> references{1};
    Body body;

private:
    explicit Handler(Body run) : body(std::move(run)) {}

    static Handler* of(Interface* self) { return reinterpret_cast<Handler*>(self); }

    static HRESULT STDMETHODCALLTYPE query_interface(Interface* self, REFIID iid, void** out) {
        if (out == nullptr) return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, webview2::InterfaceId<Interface>::value)) {
            add_ref(self);
            *out = self;
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    static ULONG STDMETHODCALLTYPE add_ref(Interface* self) { return ++of(self)->references; }
    static ULONG STDMETHODCALLTYPE release(Interface* self) {
        const ULONG left = --of(self)->references;
        if (left == 0) delete of(self);
        return left;
    }

    static constexpr Vtbl kVtbl{&query_interface, &add_ref, &release, &Slot::template invoke<Handler>};
};

template <class Interface>
ComRef<Interface> make_handler(typename Handler<Interface>::Body body) {
    return Handler<Interface>::make(std::move(body));
}

}  // namespace quillmere::win32
