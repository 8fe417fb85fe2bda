/*
 * Tests registerShellVerb against an IRegistry that records default values in a map. It checks the
 * command text stored under kShellVerbKey on success, and the message returned when the key cannot
 * be created.
 */
#include "core/shell/shell_verb.h"

#include <gtest/gtest.h>

#include <map>

namespace ryx {
namespace {

// Records each default value under its key and returns true. When canCreate is false it records
// nothing and returns false.
class FakeRegistry : public IRegistry {
 public:
  bool setClassesRootDefault(const std::string& key, const std::string& value) override {
    if (!canCreate) return false;
    values[key] = value;
    return true;
  }
  bool canCreate = true;
  std::map<std::string, std::string> values;
};

// The program's path is quoted: with blanks in it the shell would otherwise
// start "C:\Program" with the rest as arguments.
TEST(ShellVerbTest, CommandQuotesTheProgramPath) {
  struct Case { const char* path; const char* command; };
  for (const Case& c : {Case{"C:\\ryx\\ryxdasm.exe", "\"C:\\ryx\\ryxdasm.exe\" \"%1\""},
                        Case{"C:\\Program Files\\RYX Dasm\\ryxdasm.exe",
                             "\"C:\\Program Files\\RYX Dasm\\ryxdasm.exe\" \"%1\""}}) {
    FakeRegistry registry;
    // An empty optional means the registration succeeded.
    EXPECT_FALSE(registerShellVerb(registry, c.path).has_value());
    EXPECT_EQ(registry.values[kShellVerbKey], c.command);
  }
}

TEST(ShellVerbTest, KeyThatCannotBeCreatedIsReported) {
  FakeRegistry registry;
  registry.canCreate = false;
  const auto refusal = registerShellVerb(registry, "C:\\ryxdasm.exe");
  ASSERT_TRUE(refusal.has_value());
  // The message names the key path with its "*" root. The caption is the dialog handler's name,
  // shown as text.
  EXPECT_EQ(refusal->text, "无法创建以下注册表项:\n*\\shell\\Disassemble with RYX\\command");
  EXPECT_EQ(refusal->caption, "TPrefDlg::EvAddToAllFileTypes()");
  EXPECT_EQ(refusal->buttons, MsgButtons::Ok);
  // Nothing is written when the key cannot be created.
  EXPECT_TRUE(registry.values.empty());
}

}  // namespace
}  // namespace ryx
