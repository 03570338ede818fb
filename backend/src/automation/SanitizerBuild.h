#pragma once

// Whether this is an ASan or TSan build: their allocators and instrumented frames differ
// from a plain build's (more stack per frame, no way to refuse a block from outside).
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
#define TVQ_SANITIZER_BUILD 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(address_sanitizer)
#define TVQ_SANITIZER_BUILD 1
#endif
#endif
#ifndef TVQ_SANITIZER_BUILD
#define TVQ_SANITIZER_BUILD 0
#endif

namespace tvq {
constexpr bool kSanitizerBuild = TVQ_SANITIZER_BUILD != 0;
}
