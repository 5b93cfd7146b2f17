// The root of the component layer's classes, its event handlers and its exceptions.
#pragma once

#include <functional>
#include <stdexcept>

class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;
};

// An event handler that receives the component that raised the event.
using TNotifyEvent = std::function<void(TObject* Sender)>;

class Exception : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
