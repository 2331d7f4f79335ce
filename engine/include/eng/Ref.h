// Intrusive reference counting with a per-frame release pool.
//
// Objects are made by a type's static `create`, which returns an object whose one
// reference belongs to the release pool: it dies at the end of the frame unless something
// retained it first (a parent node, a running action, an owner calling retain()).
// The pool is drained by the director at the end of every frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

namespace eng {

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain() { ++_refs; }
    void release();
    /// Hands the creator's reference to the release pool.
    Ref* autorelease();
    uint32_t getReferenceCount() const { return _refs; }

protected:
    Ref() = default;

private:
    uint32_t _refs = 1;
};

/// Drains every pending autorelease; called once a frame and at shutdown.
void drainReleasePool();
/// Number of objects waiting in the pool (tests use it to check nothing leaks a frame).
size_t releasePoolSize();

/// Owning smart pointer over Ref (retains on copy, releases on destruction).
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* p) : _p(p) {
        if (_p) _p->retain();
    }
    RefPtr(const RefPtr& o) : _p(o._p) {
        if (_p) _p->retain();
    }
    RefPtr(RefPtr&& o) noexcept : _p(o._p) { o._p = nullptr; }
    ~RefPtr() {
        if (_p) _p->release();
    }
    RefPtr& operator=(RefPtr o) {
        std::swap(_p, o._p);
        return *this;
    }
    T* get() const { return _p; }
    T* operator->() const { return _p; }
    T& operator*() const { return *_p; }
    explicit operator bool() const { return _p != nullptr; }
    bool operator==(const T* o) const { return _p == o; }
    void reset() {
        if (_p) _p->release();
        _p = nullptr;
    }

private:
    T* _p = nullptr;
};

/// Declares `static T* create()` that allocates, runs init() and hands the object to the
/// release pool; a failed init() frees the object and yields null.
#define ENG_CREATE_FUNC(T)      \
    static T* create() {        \
        T* obj = new T();       \
        if (obj->init()) {      \
            obj->autorelease(); \
            return obj;         \
        }                       \
        delete obj;             \
        return nullptr;         \
    }

}  // namespace eng
