/*
 * Builds and runs the application. It loads settings, creates the document window and the main
 * frame with its control and status bars, and handles the program-wide keys. The status helpers
 * that insert, remove or press gadgets go through RunOnUiThread, while the text and gauge setters
 * update their gadgets directly. Shutdown stops the document's scan thread, runs queued work and
 * destroys the main window, in that order.
 */
#include "win/shell/app.h"

#include <utility>

#include "core/document/command_ids.h"
#include "core/document/status_texts.h"
#include "core/ui/prompt.h"
#include "win/document/td_win.h"
#include "win/shell/dframe.h"
#include "win/ui/text_convert.h"
#include "win/ui/ui_thread.h"

namespace ryx::win {

TDApp::TDApp(TStartup startup) : startup_(std::move(startup)) {}

TDApp::~TDApp() {
  // The scan reports into the bars: it ends, and what it queued runs, while
  // they still exist.
  if (Document) Document->StopCheckThread();
  RunQueuedWork();
  // Members are destroyed after this body, so document_ and both bars still exist while the main
  // window is destroyed.
  DestroyMainWindow();
}

void TDApp::InitMainWindow() {
  TProfileFile profile(startup_.iniPath);
  Greeting greeting = loadSettings(profile, settings_);
  // The greeting is shown before any window exists, so it has no owner.
  if (greeting != Greeting::None) showMessage({greetingText(greeting), greetingCaption(greeting)});

  // The document comes first because the frame is built on it. Document is the raw pointer that
  // the combo lambdas and key handling test for null.
  document_ = std::make_unique<TDWin>(*this, startup_.fileArg.c_str());
  Document = document_.get();
  auto frame = std::make_unique<TDDecoratedFrame>(WideFromAnsi(frameTitle(startup_.fileArg.c_str())), *document_);
  // Each bar is built before it is inserted. The frame passes to the application last, through
  // SetMainWindow.
  BuildControlBar();
  frame->Insert(*controlBar_, TDecoratedFrame::TLocation::Top);
  BuildStatusBar();
  frame->Insert(*statusBar_, TDecoratedFrame::TLocation::Bottom);
  frame->SetMenuResource(IDM_MAIN);
  frame->SetIconResource(IDI_MAIN);
  SetMainWindow(std::move(frame));
}

void TDApp::BuildControlBar() {
  controlBar_ = std::make_unique<TControlBar>();
  TControlBar& bar = *controlBar_;
  // The bar owns each gadget. The lambda inserts it and returns the raw pointer kept in the named
  // fields, with the state Up by default.
  auto button = [&bar](int command, TButtonKind kind, TButtonState state = TButtonState::Up) {
    TButtonGadget* b = bar.Own(std::make_unique<TButtonGadget>(command, kind, state));
    bar.Insert(*b);
    return b;
  };
  auto separator = [&bar] { bar.Insert(*bar.Own(std::make_unique<TSeparatorGadget>())); };
  button(CM_OPEN, TButtonKind::Command);
  SaveButton = button(CM_SAVE, TButtonKind::Command);
  separator();
  // The exclusive buttons between two separators form groups. 32-bit mode and raw offsets start
  // pressed.
  Mode16Button = button(CM_MODE16, TButtonKind::Exclusive);
  Mode32Button = button(CM_MODE32, TButtonKind::Exclusive, TButtonState::Down);
  HexButton = button(CM_HEXMODE, TButtonKind::Exclusive);
  separator();
  RawOffsetsButton = button(CM_RAWOFFSETS, TButtonKind::Exclusive, TButtonState::Down);
  VirtualOffsetsButton = button(CM_VIRTUALOFFSETS, TButtonKind::Exclusive);
  separator();
  AutoStringsButton = button(CM_AUTOSTRINGS, TButtonKind::NonExclusive);
  RelocMarksButton = button(CM_RELOCMARKS, TButtonKind::NonExclusive,
                            settings_.MarkBasedRelocations ? TButtonState::Down : TButtonState::Up);
  separator();
  button(CM_GOTOEP, TButtonKind::Command);
  separator();
  // The first lambda supplies the trace history, or null before there is a document. The second
  // goes back to the chosen index.
  ReturnCombo = bar.Own(std::make_unique<TRetComboGadget>(
      [this]() -> const TReturnManager* { return Document ? &Document->Document().trace().history() : nullptr; },
      [this](uint32_t i) {
        if (Document) Document->goBack(i);
      }));
  bar.Insert(*ReturnCombo);
}

void TDApp::BuildStatusBar() {
  statusBar_ = std::make_unique<TDStatusBar>();
  TDStatusBar& bar = *statusBar_;
  // All five gadgets are owned by the bar, but only offset and size are inserted here. The value
  // field and the gauges are inserted later by ShowValueGadget and ShowScanGauges.
  SectionGauge = bar.Own(std::make_unique<TGaugeGadget>(0, 40, TBorder::Recessed));
  ScanGauge = bar.Own(std::make_unique<TGaugeGadget>(0, 150, TBorder::Recessed));
  ValueGadget = bar.Own(std::make_unique<TTextGadget>(0, TBorder::Recessed, TAlign::Left, 17));
  OffsetGadget = bar.Own(std::make_unique<TTextGadget>(0, TBorder::Recessed, TAlign::Right, 8));
  SizeGadget = bar.Own(std::make_unique<TTextGadget>(0, TBorder::Recessed, TAlign::Left, 14));
  bar.Insert(*OffsetGadget);
  bar.Insert(*SizeGadget);
  StatusBar = statusBar_.get();
}

// Searches linearly by id and returns only button gadgets, so a separator or the combo with the
// same id is passed over. Returns null before the bar is built.
TButtonGadget* TDApp::ButtonFor(uint32_t command) const {
  if (!controlBar_) return nullptr;
  for (TGadget* gadget : controlBar_->Gadgets())
    if (gadget->GetId() == int(command))
      if (auto* button = dynamic_cast<TButtonGadget*>(gadget)) return button;
  return nullptr;
}

void TDApp::SendCommand(UINT command) {
  // Sent synchronously. Nothing happens before the main window exists.
  if (GetMainWindow()) SendMessageW(GetMainWindow()->GetHandle(), WM_COMMAND, MAKEWPARAM(command, 0), 0);
}

bool TDApp::ProcessAppMsg(MSG& msg) {
  // Ctrl is tracked from key messages in the loop. A Ctrl key-up then falls through to return
  // false, because it is not a key-down.
  if (msg.message == WM_KEYUP && msg.wParam == VK_CONTROL) ctrlDown_ = false;
  if (msg.message != WM_KEYDOWN) return false;
  switch (msg.wParam) {
    case VK_CONTROL:
      ctrlDown_ = true;
      return false;
    case VK_ESCAPE:
      // Escape is consumed only when a running trace was stopped. Otherwise it passes on.
      return Document && Document->StopRunningTrace();
    case VK_F5: SendCommand(CM_TRACERUN); return true;
    case VK_F8: SendCommand(CM_TRACESTEP); return true;
    case VK_F11: SendCommand(CM_SETREGISTERS); return true;
    case VK_F12: SendCommand(CM_TRACEVIS); return true;
    // Without Ctrl, F and G go on to the focused control as plain letters.
    case 'F':
      if (!ctrlDown_) return false;
      SendCommand(CM_SEARCH);
      return true;
    case 'G':
      if (!ctrlDown_) return false;
      SendCommand(CM_GOTO);
      return true;
  }
  return false;
}

void TDApp::SetModeButton(int index) {
  RunOnUiThread([this, index] {
    TButtonGadget* buttons[] = {Mode16Button, Mode32Button, HexButton};
    // Ignores indices outside 0 to 2, or a call made before the buttons exist.
    if (index < 0 || index > 2 || !Mode16Button || !Mode32Button || !HexButton) return;
    buttons[index]->SetButtonState(TButtonState::Down);
  });
}

// These setters run on the caller's thread, unlike the gadget insertions.
void TDApp::SetSizeText(uint32_t size) { SizeGadget->SetText(sizeText(size)); }
void TDApp::SetOffsetText(uint32_t value) { OffsetGadget->SetText(offsetText(value)); }
void TDApp::SetValueText(uint32_t value, int hide) { ValueGadget->SetText(valueText(value, hide != 0)); }

void TDApp::ShowValueGadget(int show) {
  RunOnUiThread([this, show] {
    // Does nothing when already in the requested state, so repeated calls never insert a gadget
    // twice.
    if ((show != 0) == valueGadgetShown_) return;
    if (show)
      StatusBar->Insert(*ValueGadget, TPlacement::Before, OffsetGadget);
    else
      StatusBar->Remove(*ValueGadget);
    valueGadgetShown_ = show != 0;
  });
}

void TDApp::ShowScanGauges(int show) {
  RunOnUiThread([this, show] {
    if ((show != 0) == scanGaugesShown_) return;
    if (show) {
      // Both are inserted right after the message gadget, so ScanGauge, inserted second, ends up
      // before SectionGauge.
      StatusBar->Insert(*SectionGauge, TPlacement::After, StatusBar->Message());
      StatusBar->Insert(*ScanGauge, TPlacement::After, StatusBar->Message());
    } else {
      StatusBar->Remove(*SectionGauge);
      StatusBar->Remove(*ScanGauge);
    }
    scanGaugesShown_ = show != 0;
  });
}

// The label is drawn as a number. Zero shows no number.
void TDApp::SetScanProgress(uint32_t value, uint32_t label) { ScanGauge->Set(value, label); }
void TDApp::SetSectionProgress(uint32_t value, uint32_t label) { SectionGauge->Set(value, label); }
void TDApp::SetStatus(const char* text) { StatusBar->SetStatusText(text); }

}  // namespace ryx::win
