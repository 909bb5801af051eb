#pragma once
// A web client that sends nothing: it keeps every request, and the test
// answers each when it likes. An answer reaches the game as a real one does,
// at the end of the next frame (eng::DeliverWebReply), never inside the call.
#include <eng/web_request.h>

#include <map>
#include <string>
#include <vector>

namespace testsupport {

class FakeWebClient : public eng::WebClient {
 public:
  struct Sent {
    eng::WebRequest request;
    eng::WebCompletion done;
    bool answered = false;
    // The form's value of `field` ("" when it has none).
    std::string Field(const std::string& field) const {
      for (const auto& [name, value] : request.form)
        if (name == field) return value;
      return "";
    }
  };
  std::vector<Sent> sent;

  void Send(eng::WebRequest request, eng::WebCompletion done) override {
    sent.push_back({std::move(request), std::move(done)});
  }
  // Answers request `i` (the last one when -1) with `reply`.
  void Answer(eng::WebReply reply, int i = -1) {
    Sent& s = sent.at(i < 0 ? sent.size() - 1 : size_t(i));
    s.answered = true;
    eng::DeliverWebReply(std::move(s.done), std::move(reply));
  }
  void Succeed(std::string body = "", int i = -1) { Answer({eng::WebOutcome::Success, 200, std::move(body), ""}, i); }
  void Fail(eng::WebOutcome outcome, int status = 0, int i = -1) {
    Answer({outcome, status, "", std::string("maker.test: ") + eng::ToString(outcome)}, i);
  }
};

}  // namespace testsupport
