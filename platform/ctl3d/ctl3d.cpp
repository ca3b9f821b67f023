/*
 * Keeps one flag, set by Register and cleared by Unregister; Register always succeeds.
 */
#include "platform/ctl3d/ctl3d.h"

namespace ctl3d {
namespace {

bool registered = false;

}  // namespace

bool Register(HINSTANCE) {
  registered = true;
  return true;
}

void Unregister(HINSTANCE) { registered = false; }

bool IsRegistered() { return registered; }

}  // namespace ctl3d
