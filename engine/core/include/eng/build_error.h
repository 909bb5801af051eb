#pragma once
#include <stdexcept>
#include <string>

namespace eng {

// Thrown by Instantiate and by a scene load when the template's or scene's
// builder throws (an animator built from an invalid description, say).
//
// Guarantees, once it is thrown:
// - nothing of the failed build is left: every object the builder made is
//   destroyed, a half-built scene is no longer listed, no component of the
//   build awoke;
// - the world is usable: what was there before the build is untouched and
//   the next build runs normally;
// - what() names the template or the scene and carries the builder's reason:
//     the template "Unit_12" cannot be built: AnimatorController: state 'Attack': length must be ...
//     the scene "Battle" cannot be built: ...
// A build failing inside another build (a template a scene builder
// instantiates) is reported by the innermost one; the outer builds are torn
// down too and the same error goes on.
class BuildError : public std::runtime_error {
 public:
  enum class Kind { Template, Scene };
  BuildError(Kind kind, std::string name, const std::string& reason);

  Kind kind() const { return kind_; }
  const std::string& name() const { return name_; }  // the template's key or the scene's name

 private:
  Kind kind_;
  std::string name_;
};

}  // namespace eng
