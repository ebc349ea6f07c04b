/*
 * Turns a check into a libFuzzer target by handing it the raw input and treating a non-empty
 * answer as a failure.
 */
#pragma once
// The libFuzzer entry point of a target: runs its check and stops with what broke.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

// The check gets a view, not a copy, so it must not keep it past the call. The abort makes
// libFuzzer record a crash and keep the input that caused it.
#define VELLICOR_FUZZ_TARGET(check)                                                          \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {                \
        const std::string why = check(std::string_view(reinterpret_cast<const char*>(data), size)); \
        if (!why.empty()) {                                                                  \
            std::fprintf(stderr, "property broken: %s\n", why.c_str());                    \
            std::abort();                                                                    \
        }                                                                                    \
        return 0;                                                                            \
    }
