#pragma once
#include <memory>
#include <type_traits>
#include <utility>

namespace tvq {

// A callable passed down for the span of one call, without a copy or a heap allocation: it
// refers to the caller's lambda, which must outlive the call (as a temporary argument does).
class CallRef {
public:
    template <class Callable, class = std::enable_if_t<!std::is_same_v<std::decay_t<Callable>, CallRef>>>
    CallRef(Callable&& callable) // NOLINT(google-explicit-constructor): taken from a lambda argument
        : object_(const_cast<void*>(static_cast<const void*>(std::addressof(callable)))),
          invoke_([](void* object) { (*static_cast<std::remove_reference_t<Callable>*>(object))(); }) {}

    void operator()() const { invoke_(object_); }

private:
    void* object_;
    void (*invoke_)(void*);
};

} // namespace tvq
