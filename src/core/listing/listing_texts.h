// Texts of the rows the listing adds between code lines.
#pragma once

namespace ryx {

constexpr const char kEntryMarkerText[] = " --- 程序入口点---";
constexpr const char kTlsMarkerFormat[] = " --- %i. TLS 回调---";  // callback number from 1
constexpr const char kNameHeaderOpen[] = " ----  ";
constexpr const char kNameHeaderClose[] = "  ----";
// Drawn as a 29-column field: the label and its trailing blanks.
constexpr const char kReferencesLabel[] = "---> 有效参考来自            ";
constexpr unsigned kReferencesLabelColumns = 29;
constexpr const char kReferencesSeparator[] = ", ";
constexpr const char kReferencesMore[] = "...";
constexpr const char kEndRuleText[] = "--------------------------------------结束";

}  // namespace ryx
