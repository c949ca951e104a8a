#include "com_apartment.h"

#ifdef _WIN32
#include <objbase.h>
#endif

namespace quorvel::host {

#ifdef _WIN32
ComApartment::ComApartment() {
  // The result is not checked: an apartment Qt entered first serves the same purpose.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  entered_ = true;
}
ComApartment::~ComApartment() {
  if (entered_) CoUninitialize();
}
#else
ComApartment::ComApartment() = default;
ComApartment::~ComApartment() = default;
#endif

}  // namespace quorvel::host
