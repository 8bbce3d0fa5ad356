// The application object: owns the back end and the forms (the first made
// is the main form, shown by Run), and runs the message loop.
//
// Run shows the main form and handles messages until a close request or
// until the back end has no more. A click runs the button's OnClick; an
// exception leaving it is written to stderr and the loop goes on. Once a
// handler returns, the main form is rendered and presented. A new client
// size lays the main form out anew, renders and presents it (a form that
// cannot take the size says why on stderr and keeps its layout). While a
// handler runs (it may call ProcessMessages), clicks are dropped, a close
// request and the last new size wait until the handler returns, and an
// expose shows the back buffer as it is. The forms are destroyed (OnDestroy first) with the application, never
// inside the loop.
#pragma once

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "ui/BackEnd.h"
#include "ui/Forms.h"

namespace ui {

class TApplication {
 public:
  explicit TApplication(std::unique_ptr<TBackEnd> backEnd) : FBackEnd(std::move(backEnd)) {}
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;
  ~TApplication();

  // Connects the back end; throws EUiError when it cannot.
  void Initialize() { FBackEnd->Connect(); }
  template <class T>
  void CreateForm(T*& form) {
    auto made = std::make_unique<T>(*this);
    form = made.get();
    FForms.push_back(std::move(made));
    if (form->OnCreate) form->OnCreate();
  }
  void Run();
  // Handles the messages waiting now, without waiting for more.
  void ProcessMessages();
  bool Terminated() const { return FTerminated; }
  bool InHandler() const { return FInHandler; }

 private:
  void Dispatch(const TMessage& message);
  void Click(TSpeedButton& button);
  // Lays the main form out in the size, without presenting it.
  void Resize(int32_t width, int32_t height);
  void Present();

  std::unique_ptr<TBackEnd> FBackEnd;
  std::vector<std::unique_ptr<TForm>> FForms;  // after FBackEnd: they end first
  bool FInHandler = false;
  bool FCloseRequested = false;
  std::optional<std::pair<int32_t, int32_t>> FPendingSize;
  bool FTerminated = false;
};

}  // namespace ui
