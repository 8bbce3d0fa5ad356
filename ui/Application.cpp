/*
 * Runs the main form's message loop over the back end. Run opens the window for the first form
 * made, renders and presents it, then hands each message to Dispatch until FTerminated is set or
 * the back end has no more. Dispatch acts only on that first form and sends clicks to Click. Click
 * sets FInHandler while OnClick runs, so messages handled by nested ProcessMessages calls record a
 * close or a size instead of acting on it. Once the handler returns, the recorded size is applied,
 * the form is rendered and presented, and a recorded close ends the loop.
 */
#include "ui/Application.h"

#include <exception>
#include <iostream>

namespace ui {

TApplication::~TApplication() {
  // Forms go from the last made to the first, so each OnDestroy runs while every earlier form
  // still exists.
  while (!FForms.empty()) {
    if (FForms.back()->OnDestroy) FForms.back()->OnDestroy();
    FForms.pop_back();
  }
}

void TApplication::Run() {
  if (FForms.empty()) return;
  FBackEnd->OpenWindow(FForms.front()->WindowPlace());
  FForms.front()->Render();
  Present();
  TMessage message;
  while (!FTerminated && FBackEnd->NextMessage(message, true)) Dispatch(message);
}

void TApplication::ProcessMessages() {
  TMessage message;
  while (!FTerminated && FBackEnd->NextMessage(message, false)) Dispatch(message);
}

void TApplication::Present() { FBackEnd->Present(FForms.front()->BackBuffer().Picture()); }

void TApplication::Dispatch(const TMessage& message) {
  if (FForms.empty()) return;
  TForm& form = *FForms.front();
  switch (message.Kind) {
    case TMessage::TKind::Close:
      (FInHandler ? FCloseRequested : FTerminated) = true;
      break;
    case TMessage::TKind::Exposed:
      Present();
      break;
    case TMessage::TKind::Resized:
      if (FInHandler) {
        // Only the last size is kept: 300 x 200 and then 400 x 250 during one handler leave 400 x
        // 250 to be applied.
        FPendingSize = {message.Width, message.Height};
      } else {
        Resize(message.Width, message.Height);
        form.Render();
        Present();
      }
      break;
    case TMessage::TKind::MouseDown:
      // Presses of other buttons, and any press during a handler, are not tracked.
      if (!FInHandler && message.Button == 1) form.MouseDown(message.X, message.Y);
      break;
    case TMessage::TKind::MouseUp:
      if (FInHandler || message.Button != 1) break;
      if (TSpeedButton* button = form.MouseUp(message.X, message.Y)) Click(*button);
      break;
  }
}

void TApplication::Resize(int32_t width, int32_t height) {
  try {
    FForms.front()->SetClientSize(width, height);
  } catch (const std::exception& error) {
    std::cerr << "the window cannot be " << width << " x " << height << " pixels: " << error.what() << '\n';
  }
}

void TApplication::Click(TSpeedButton& button) {
  if (!button.OnClick) return;
  FInHandler = true;
  try {
    button.OnClick();
  } catch (const std::exception& error) {
    std::cerr << "\"" << button.Caption() << "\": " << error.what() << '\n';
  } catch (const char* text) {
    std::cerr << "\"" << button.Caption() << "\": " << text << '\n';
  } catch (...) {
    std::cerr << "\"" << button.Caption() << "\": an unknown exception\n";
  }
  FInHandler = false;
  // The size goes in before Render, so the render lands on the new back buffer.
  if (FPendingSize) Resize(FPendingSize->first, FPendingSize->second);
  FPendingSize.reset();
  FForms.front()->Render();
  Present();
  if (FCloseRequested) FTerminated = true;
}

}  // namespace ui
