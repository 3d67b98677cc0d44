// Helpers shared by the tests.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/platform.hpp"

namespace testing_support {

// Whether this build runs under AddressSanitizer or ThreadSanitizer, whose instrumented calls
// cost several times an optimised build's and whose frames are several times larger.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kInstrumented = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kInstrumented = true;
#else
constexpr bool kInstrumented = false;
#endif
#else
constexpr bool kInstrumented = false;
#endif

// While alive, a run stop throws platform::RunStopped instead of ending the process, and
// the reasons of stops are not shown (the test reads them from the report lines).
class StopThrows {
 public:
  StopThrows()
      : previous_(platform::setStopHook(&platform::throwingStopHook)),
        previousSink_(platform::setDiagnosticSink([](std::string_view) {})) {}
  ~StopThrows() {
    platform::setStopHook(previous_);
    platform::setDiagnosticSink(previousSink_);
  }
  StopThrows(const StopThrows&) = delete;
  StopThrows& operator=(const StopThrows&) = delete;

 private:
  platform::StopHook previous_;
  platform::DiagnosticSink previousSink_;
};

// While alive, PLACE (a word of a shared area, a switch, a count) holds VALUE; the value it
// held is put back at the end of the scope, also when an assertion leaves the test early or
// a stop throws, so that the next test of the program starts from what this one found.
// Several scopes on one place put back in reverse order, as scopes end.
template <typename T>
class ScopedValue {
 public:
  ScopedValue(T& place, std::type_identity_t<T> value) : place_(place), saved_(place) {
    place_ = value;
  }
  ~ScopedValue() { place_ = saved_; }
  ScopedValue(const ScopedValue&) = delete;
  ScopedValue& operator=(const ScopedValue&) = delete;

  // The value the place held when the scope began.
  const T& saved() const { return saved_; }

 private:
  T& place_;
  T saved_;
};

// While alive, the hook or setting that SET installs (a setter that returns what it
// replaced, as the platform's clock source and positional write) is VALUE; what it held is
// set back at the end of the scope.
template <typename Value>
class ScopedSetting {
 public:
  ScopedSetting(Value (*set)(Value), std::type_identity_t<Value> value)
      : set_(set), held_(set(value)) {}
  ~ScopedSetting() { set_(held_); }
  ScopedSetting(const ScopedSetting&) = delete;
  ScopedSetting& operator=(const ScopedSetting&) = delete;

 private:
  Value (*set_)(Value);
  Value held_;
};

// A fresh directory under the system's temporary directory, removed with its contents.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path file(std::string_view name) const { return path_ / name; }
  // Writes `contents` to the file `name` and returns its path.
  std::filesystem::path write(std::string_view name, std::string_view contents) const;

 private:
  std::filesystem::path path_;
};

// Reads a whole file.
std::string readFile(const std::filesystem::path& path);

// The shipped data directory of the source tree.
std::filesystem::path dataDir();

}  // namespace testing_support
