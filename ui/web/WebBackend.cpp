// The web back end: process-wide parts. The program runs on the page's main thread. Asyncify
// lets its event loop wait for the page's events, and a long drawing let the browser show what
// it drew, without returning to the browser: the program keeps the shape it has on the desktop.
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "EmbeddedResources.h"
#include "WebPeers.h"

namespace {

EM_JS(bool, JsHasPage, (), { return Boolean(globalThis.document); });
EM_ASYNC_JS(int, JsNextEvent, (), { return await JuliasetPage.nextEvent(); });
EM_JS(void, JsEventStarted, (), { JuliasetPage.eventStarted(); });
EM_JS(void, JsEventEnded, (int Handler), { JuliasetPage.eventEnded(Handler); });
EM_JS(bool, JsHasEvent, (), { return JuliasetPage.hasEvent(); });
EM_JS(int, JsTakeEvent, (), { return JuliasetPage.takeEvent(); });
EM_JS(void, JsRemoveElement, (int Element), { JuliasetPage.remove(Element); });
EM_JS(void, JsEnded, (), { JuliasetPage.ended(); });
EM_JS(void, JsSetIcon, (const char* Data, std::size_t Size),
      { JuliasetPage.setIcon(HEAPU8.slice(Data, Data + Size)); });
EM_JS(void, JsShowException, (const char* Message),
      { JuliasetPage.showException(UTF8ToString(Message)); });
EM_JS(void, JsShowFatalError, (const char* Message),
      { JuliasetPage.showFatalError(UTF8ToString(Message)); });

std::vector<std::function<void()>> Handlers;
std::vector<Backend::TPaintBoxPeer*> ToPaint;
bool LoopRunning = false;

void Dispatch(int Id) {
  if (Id < 0 || Id >= static_cast<int>(Handlers.size()) || !Handlers[Id])
    return;  // its control is gone
  // A copy: the handler may remove itself.
  const std::function<void()> Handler = Handlers[Id];
  JsEventStarted();
  Handler();
  JsEventEnded(Id);
}

void RunScheduledPaints() {
  for (Backend::TPaintBoxPeer* PaintBox : std::exchange(ToPaint, {}))
    PaintBox->FlushDrawing();
}

}  // namespace

namespace WebBackend {

int AddHandler(std::function<void()> Handler) {
  Handlers.push_back(std::move(Handler));
  return static_cast<int>(Handlers.size()) - 1;
}

void RemoveHandler(int Id) {
  Handlers.at(Id) = nullptr;
}

void RemoveElement(int Element) {
  JsRemoveElement(Element);
}

void SchedulePaint(Backend::TPaintBoxPeer& PaintBox) {
  if (std::find(ToPaint.begin(), ToPaint.end(), &PaintBox) == ToPaint.end())
    ToPaint.push_back(&PaintBox);
}

void ForgetPaintBox(Backend::TPaintBoxPeer& PaintBox) {
  std::erase(ToPaint, &PaintBox);
}

}  // namespace WebBackend

namespace Backend {

void Initialize() {
  if (!JsHasPage())
    FatalError("no page to show the window on: load juliaset.html in a browser");
  // The page's icon, and the title bar's: the smallest that is sharp on a double-density screen.
  if (const auto Png = FindResourceData("MAINICON_32"))
    JsSetIcon(Png->data(), Png->size());
}

void Finalize() {}

void RunLoop() {
  LoopRunning = true;
  while (LoopRunning) {
    RunScheduledPaints();
    Dispatch(JsNextEvent());
  }
  RunScheduledPaints();
  JsEnded();
}

void QuitLoop() {
  LoopRunning = false;
}

void ProcessPendingEvents() {
  while (JsHasEvent())
    Dispatch(JsTakeEvent());
  RunScheduledPaints();
}

void ShowException(const std::string& Message) {
  JsShowException(Message.c_str());
}

void FatalError(const std::string& Message) {
  if (JsHasPage())
    JsShowFatalError(Message.c_str());
  else
    std::fprintf(stderr, "juliaset: %s\n", Message.c_str());
  std::exit(1);
}

std::optional<std::string_view> FindResourceData(std::string_view Name) {
  return FindEmbeddedResource(Name);
}

}  // namespace Backend
