/*
 * Keeps the status text behind a critical section so that worker threads and the UI thread can
 * both set it. A menu hint can replace what is shown without overwriting the stored text.
 */
#include "win/shell/status_bar.h"

#include <cstring>

#include "core/document/status_texts.h"
#include "win/shell/globals.h"

namespace ryx::win {

TDStatusBar::TDStatusBar() { InitializeCriticalSection(&lock_); }

TDStatusBar::~TDStatusBar() { DeleteCriticalSection(&lock_); }

void TDStatusBar::SetStatusText(const char* text) {
  TCriticalLock lock(lock_);
  // Null counts as empty. utf8Prefix cuts the text to at most 259 bytes, leaving room for the
  // terminator.
  std::string kept = utf8Prefix(text ? text : "", sizeof statusText - 1);
  std::memcpy(statusText, kept.c_str(), kept.size() + 1);
  // While a hint is up, the new text is only stored; clearing the hint brings it into view.
  if (!hintShown) Message()->SetText(statusText);
}

void TDStatusBar::SetHintText(const char* hint) {
  TCriticalLock lock(lock_);
  if (hint && *hint) {
    hintShown = 1;
    Message()->SetText(hint);
  } else {
    hintShown = 0;
    Message()->SetText(statusText);
  }
}

std::string TDStatusBar::GetStatusText() {
  TCriticalLock lock(lock_);
  return statusText;
}

bool TDStatusBar::HintShown() {
  TCriticalLock lock(lock_);
  return hintShown != 0;
}

}  // namespace ryx::win
