#pragma once

namespace quorvel::host {

// The single-threaded COM apartment of the UI thread (Windows file dialogs and printing need it);
// nothing to do elsewhere. Entered for the life of the object.
class ComApartment {
 public:
  ComApartment();
  ~ComApartment();
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;
  // Leaves without uninitialising (a start that failed ends the process at once).
  void abandon() { entered_ = false; }

 private:
  bool entered_ = false;
};

}  // namespace quorvel::host
