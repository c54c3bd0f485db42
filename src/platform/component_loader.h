// The outside component that brackets every check, and what loads it.
#pragma once

#include <cstdint>
#include <memory>

namespace talven {

// The component's calls mirror the interface table the component library exports:
// Begin(access name, mode), End(), and the final release, which is the destruction of this
// object.
class CheckRunComponent {
 public:
  virtual ~CheckRunComponent() = default;
  // Returns the component's 32-bit status; a negative value is a failure.
  virtual int32_t Begin(const char* accessName, int32_t mode) = 0;
  virtual int32_t End() = 0;
};

class ComponentLoader {
 public:
  virtual ~ComponentLoader() = default;
  // Creates the outside component that brackets a check; empty when it cannot be created.
  virtual std::unique_ptr<CheckRunComponent> CreateCheckRunComponent() = 0;
};

}  // namespace talven
