#include "eng/Ref.h"

#include <vector>

namespace eng {

namespace {
std::vector<Ref*>& pool() {
    static std::vector<Ref*> p;
    return p;
}
}  // namespace

Ref::~Ref() = default;

void Ref::release() {
    if (--_refs == 0) delete this;
}

Ref* Ref::autorelease() {
    pool().push_back(this);
    return this;
}

void drainReleasePool() {
    // Releasing may destroy objects whose destructors autorelease others: loop until empty.
    auto& p = pool();
    while (!p.empty()) {
        std::vector<Ref*> batch;
        batch.swap(p);
        for (Ref* r : batch) r->release();
    }
}

size_t releasePoolSize() { return pool().size(); }

}  // namespace eng
