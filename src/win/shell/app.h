// The application object: settings, main frame, control bar, status bar and
// the document; the status helpers that any thread may call; the keys that
// work everywhere in the program.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/settings/settings.h"

#include "win/shell/gauge_gadget.h"
#include "win/shell/status_bar.h"
#include "win/ui/application.h"
#include "win/ui/button_gadget.h"
#include "win/tracer/ret_combo_gadget.h"

namespace ryx::win {

class TDWin;

// What the program starts with: its settings file and the command line.
struct TStartup {
  std::string iniPath;
  std::string fileArg;
  bool noScan = false;  // loads run no reference scan
};

class TDApp : public TApplication {
 public:
  explicit TDApp(TStartup startup);
  ~TDApp() override;

  // The settings read at start-up; the view commands change some of them.
  TSettings& Settings() { return settings_; }
  const TSettings& Settings() const { return settings_; }
  const std::string& IniPath() const { return startup_.iniPath; }
  bool NoScan() const { return startup_.noScan; }
  // Whether Ctrl is down, as the program-wide keys see it.
  bool CtrlDown() const { return ctrlDown_; }
  // Whether the value field and the two gauges are in the status bar.
  bool ValueGadgetShown() const { return valueGadgetShown_; }
  bool ScanGaugesShown() const { return scanGaugesShown_; }
  // The colour dialog's custom colours, kept for the whole run; empty until
  // the first colour choice.
  std::vector<uint32_t>& CustomColors() { return customColors_; }

  TDStatusBar* StatusBar = nullptr;
  TButtonGadget* Mode16Button = nullptr;
  TButtonGadget* Mode32Button = nullptr;
  TButtonGadget* HexButton = nullptr;
  TButtonGadget* AutoStringsButton = nullptr;
  TButtonGadget* RelocMarksButton = nullptr;
  TButtonGadget* RawOffsetsButton = nullptr;
  TButtonGadget* VirtualOffsetsButton = nullptr;
  TButtonGadget* SaveButton = nullptr;
  TRetComboGadget* ReturnCombo = nullptr;
  TTextGadget* SizeGadget = nullptr;
  TTextGadget* ValueGadget = nullptr;
  TTextGadget* OffsetGadget = nullptr;
  TGaugeGadget* ScanGauge = nullptr;
  TGaugeGadget* SectionGauge = nullptr;
  TDWin* Document = nullptr;

  // The control bar's button of a command; null when it has none.
  TButtonGadget* ButtonFor(uint32_t command) const;

  // Status helpers, for the user-interface thread and worker threads.
  void SetModeButton(int index);  // 0 16-bit, 1 32-bit, 2 hex
  void SetSizeText(uint32_t size);
  void SetOffsetText(uint32_t value);
  void SetValueText(uint32_t value, int hide);
  void ShowValueGadget(int show);
  void ShowScanGauges(int show);
  void SetScanProgress(uint32_t value, uint32_t label);
  void SetSectionProgress(uint32_t value, uint32_t label);
  void SetStatus(const char* text);

 protected:
  void InitMainWindow() override;
  bool ProcessAppMsg(MSG& msg) override;

 private:
  void BuildControlBar();
  void BuildStatusBar();
  void SendCommand(UINT command);

  TStartup startup_;
  TSettings settings_;
  bool ctrlDown_ = false;
  bool valueGadgetShown_ = false;
  bool scanGaugesShown_ = false;
  std::vector<uint32_t> customColors_;
  std::unique_ptr<TDWin> document_;
  std::unique_ptr<TControlBar> controlBar_;
  std::unique_ptr<TDStatusBar> statusBar_;
};

}  // namespace ryx::win
