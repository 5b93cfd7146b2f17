// What the parts of the web back end share.
#pragma once

#include <functional>

#include "Backend.h"

namespace WebBackend {

// The page queues events by handler id; the loop runs the handler when it takes the event.
int AddHandler(std::function<void()> Handler);
void RemoveHandler(int Id);

void RemoveElement(int Element);

// The page's element of a form peer, for its children.
int FormElement(Backend::TFormPeer& Form);

// A paint box whose picture changed outside a drawing that flushes: the loop shows it before
// it waits for the next event.
void SchedulePaint(Backend::TPaintBoxPeer& PaintBox);
void ForgetPaintBox(Backend::TPaintBoxPeer& PaintBox);

}  // namespace WebBackend
