// Messages and questions as values: the core says what the user is to be
// told or asked; only the window layer shows them (through the prompt seam).
#pragma once
#include <optional>
#include <string>

namespace ryx {

enum class MsgIcon { None, Exclamation, Question, Information, Error };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MsgAnswer { Ok, Cancel, Yes, No };

struct TMessage {
  std::string text;
  std::string caption;
  MsgIcon icon = MsgIcon::None;
  MsgButtons buttons = MsgButtons::Ok;
};

// A value and, when the operation refused its input, the message saying so.
template <class T>
struct TResult {
  T value;
  std::optional<TMessage> error;
};

// Answers the questions an operation must ask while it runs (the window
// shows them; the command line answers them by its options).
class IQuestions {
 public:
  virtual ~IQuestions() = default;
  virtual MsgAnswer ask(const TMessage& question) = 0;
};

}  // namespace ryx
