// The lobby client's back ends: HTTP on worker threads, the service in the
// same process, and one that refuses everything.
#include <httplib.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "net/lobby_client.h"

namespace net {

using nlohmann::json;

namespace {

// The largest reply we read: a full query result under the caps is far smaller.
constexpr std::size_t kMaxReplyBytes = std::size_t{16} << 20;

struct Job {
  std::string op;
  std::string token;
  std::string body;
  // Called at most once per job; jobs dropped in ~HttpBackend never get an answer.
  LobbyBackend::Done done;
};

// What the workers share with the back end; outlives it while a worker ends.
struct HttpShared {
  // Guards the other members here, and is also held while a job's done runs.
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<Job> jobs;
  bool stopping = false;
  std::vector<httplib::Client*> clients;  // the workers' own, to stop them
};

// Posts one job and waits for its answer, blocking the worker. Failures come back as
// LobbyServiceError values. The HTTP status decides nothing: a JSON object sent with an error
// status still goes back, and its "ok" field speaks for the service.
BackendReply Carry(httplib::Client& client, const Job& job, double timeoutSeconds) {
  httplib::Request req;
  req.method = "POST";
  req.path = "/v1/" + job.op;
  req.body = job.body;
  req.set_header("Content-Type", "application/json");
  if (!job.token.empty()) req.set_header("Authorization", "Bearer " + job.token);
  std::string body;
  bool tooLarge = false;
  // Collects the body here instead of in res.body, so a reply over the cap is cut off as it
  // streams in. Returning false makes send() fail, which is why tooLarge is tested before sent
  // below.
  req.content_receiver = [&](const char* data, std::size_t length, std::uint64_t, std::uint64_t) {
    if (body.size() + length > kMaxReplyBytes) {
      tooLarge = true;
      return false;
    }
    body.append(data, length);
    return true;
  };
  httplib::Response res;
  httplib::Error error = httplib::Error::Success;
  auto started = std::chrono::steady_clock::now();
  bool sent = client.send(req, res, error);
  double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  if (tooLarge) return LobbyServiceError(Reason::kBadReply, "bad reply: too large");
  if (!sent) {
    // A read or write error can mean a timeout or a dropped connection, so the elapsed time
    // decides. With a 10 s timeout, a read failing after 9 s or more is a timeout; one failing
    // after 2 s is unreachable.
    if (error == httplib::Error::ConnectionTimeout ||
        ((error == httplib::Error::Read || error == httplib::Error::Write) && took >= timeoutSeconds * 0.9))
      return LobbyServiceError(Reason::kTimeout, "no answer from the online service in time");
    return LobbyServiceError(Reason::kUnreachable,
                             "cannot reach the online service (" + httplib::to_string(error) + ")");
  }
  // With exceptions off, bad JSON gives a discarded value; a throw would escape the worker thread
  // and end the process.
  json envelope = json::parse(body, nullptr, false);
  if (envelope.is_discarded() || !envelope.is_object())
    return LobbyServiceError(Reason::kBadReply, "bad reply: not JSON (status " + std::to_string(res.status) + ")");
  return envelope;
}

class HttpBackend final : public LobbyBackend {
 public:
  HttpBackend(const ServiceAddress& address, HttpBackendOptions options) : shared_(std::make_shared<HttpShared>()) {
    // Zero or negative would leave queued jobs with no thread to take them.
    int workers = std::max(1, options.workers);
    // The threads copy address and options, because the constructor's parameter is gone while they
    // still run.
    for (int i = 0; i < workers; ++i) threads_.emplace_back([shared = shared_, address, options] {
      Work(*shared, address, options);
    });
  }

  ~HttpBackend() override {
    {
      std::lock_guard lock(shared_->mutex);
      shared_->stopping = true;
      shared_->jobs.clear();
      // Breaks off requests under way, so join() need not sit out their timeouts. Workers take
      // their pointer out of the list under this same mutex, so each one here still points to a
      // living client.
      for (auto* c : shared_->clients) c->stop();
    }
    shared_->wake.notify_all();
    for (auto& t : threads_) t.join();
  }

  void Send(std::string op, std::string token, json args, Done done) override {
    {
      std::lock_guard lock(shared_->mutex);
      // The arguments become text on the calling thread. With several workers, answers may come
      // back in another order than the jobs went in.
      shared_->jobs.push_back({std::move(op), std::move(token), args.dump(), std::move(done)});
    }
    shared_->wake.notify_one();
  }

 private:
  static void Work(HttpShared& shared, const ServiceAddress& address, const HttpBackendOptions& options) {
    // Each worker has a client of its own, so its kept-alive connection is not shared.
    httplib::Client client(address.ToString());
    auto seconds = std::chrono::duration<double>(options.timeoutSeconds);
    // The setters take whole seconds and the microseconds left over: 2.5 s is 2500000, passed as 2
    // and 500000.
    auto usec = std::chrono::duration_cast<std::chrono::microseconds>(seconds).count();
    client.set_connection_timeout(usec / 1000000, usec % 1000000);
    client.set_read_timeout(usec / 1000000, usec % 1000000);
    client.set_write_timeout(usec / 1000000, usec % 1000000);
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);  // a request is one small write: never held back waiting for an ACK
    if (address.scheme == "https") {
      client.enable_server_certificate_verification(true);
      if (!options.caCertFile.empty()) client.set_ca_cert_path(options.caCertFile.c_str());
    }
    {
      std::lock_guard lock(shared.mutex);
      shared.clients.push_back(&client);
    }
    for (;;) {
      Job job;
      {
        std::unique_lock lock(shared.mutex);
        // The predicate covers spurious wakeups and a notify that came before this wait began.
        shared.wake.wait(lock, [&] { return shared.stopping || !shared.jobs.empty(); });
        if (shared.stopping) break;
        job = std::move(shared.jobs.front());
        shared.jobs.pop_front();
      }
      BackendReply reply = Carry(client, job, options.timeoutSeconds);
      // Stopping is checked and done is run under one lock, so no answer is delivered once the
      // destructor has set stopping. For the same reason done must not call Send, which would lock
      // this mutex again.
      std::lock_guard lock(shared.mutex);
      if (shared.stopping) break;
      job.done(std::move(reply));
    }
    std::lock_guard lock(shared.mutex);
    // The client is a local of this function, so its pointer must leave the list before the
    // function returns.
    std::erase(shared.clients, &client);
  }

  std::shared_ptr<HttpShared> shared_;
  std::vector<std::thread> threads_;
};

class InProcessBackend final : public LobbyBackend {
 public:
  explicit InProcessBackend(InProcessService service) : service_(std::move(service)) {}
  void Send(std::string op, std::string token, json args, Done done) override {
    // Runs done on the caller's thread before Send returns, so done has to cope with being called
    // from inside Send.
    done(service_(op, token, args));
  }

 private:
  InProcessService service_;
};

class RefusingBackend final : public LobbyBackend {
 public:
  explicit RefusingBackend(std::string message) : message_(std::move(message)) {}
  void Send(std::string, std::string, json, Done done) override {
    done(LobbyServiceError(Reason::kUnreachable, message_));
  }

 private:
  std::string message_;
};

}  // namespace

std::unique_ptr<LobbyBackend> MakeHttpBackend(const ServiceAddress& address, HttpBackendOptions options) {
  return std::make_unique<HttpBackend>(address, std::move(options));
}

std::unique_ptr<LobbyBackend> MakeRefusingBackend(std::string message) {
  return std::make_unique<RefusingBackend>(std::move(message));
}

std::unique_ptr<LobbyBackend> MakeInProcessBackend(InProcessService service) {
  return std::make_unique<InProcessBackend>(std::move(service));
}

}  // namespace net
