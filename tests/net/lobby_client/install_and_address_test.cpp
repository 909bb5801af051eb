// The install secret (made once, kept private, reused) and the service
// addresses the settings may name.
#include <sys/stat.h>
#include <sys/wait.h>

#include <fstream>

#include "client_fixture.h"

namespace nettest {
namespace {

// The folder is named after the process id and removed both before and after each test; SetUp does
// not create it, so a test starts with nothing on disk.
class InstallSecretTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("vellmora-secret-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::filesystem::path dir;
};

TEST_F(InstallSecretTest, MadeOnceInItsOwnPrivateFileAndReused) {
  auto file = dir / "data" / "online_install";
  auto first = net::LoadOrCreateInstallSecret(file);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->size(), 43u);
  EXPECT_EQ(first->find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
            std::string::npos);
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  // The mask drops the file type bits of st_mode and leaves the permissions: 0600 is read and
  // write for the owner and nothing for others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_FALSE(std::filesystem::exists(dir / "data" / "online_install.tmp"));

  EXPECT_EQ(net::LoadOrCreateInstallSecret(file), first);
  // Another install has another secret.
  auto other = net::LoadOrCreateInstallSecret(dir / "other");
  ASSERT_TRUE(other);
  EXPECT_NE(*other, *first);
}

TEST_F(InstallSecretTest, AFileThatHoldsNoSecretIsReplaced) {
  auto file = dir / "online_install";
  std::filesystem::create_directories(dir);
  // The temporary stream closes at the end of this statement, so the text is in the file before
  // the next line loads it.
  std::ofstream(file) << "short";
  auto secret = net::LoadOrCreateInstallSecret(file);
  ASSERT_TRUE(secret);
  EXPECT_EQ(secret->size(), 43u);
  // Reading the same value again shows that the new secret replaced the file's content and was not
  // just returned.
  EXPECT_EQ(net::LoadOrCreateInstallSecret(file), secret);
}

TEST_F(InstallSecretTest, AFolderNobodyMayWriteFailsInitialize) {
  std::filesystem::create_directories(dir / "locked");
  std::filesystem::permissions(dir / "locked", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  ::chown(dir.c_str(), 65534, 65534);
  // As root every folder is writable: the check runs in a child without root.
  pid_t child = ::fork();
  // Expectations that fail in the child would not reach the parent's test run, so the child
  // reports by exit status: 0 for a refusal with a reason, 1 for any other result, 3 when it could
  // not give up root. _exit() also keeps it from running TearDown and deleting the shared folder.
  if (child == 0) {
    // The group goes first, because after setuid() the process no longer has the right to change
    // it.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
    std::string why;
    auto secret = net::LoadOrCreateInstallSecret(dir / "locked" / "online_install", &why);
    ::_exit(!secret && !why.empty() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

struct AddressCase {
  const char* text;
  bool taken;
  const char* canonical;  // when taken
};

const AddressCase kAddresses[] = {
    {"http://127.0.0.1:7777", true, "http://127.0.0.1:7777"},
    {"http://127.0.0.1", true, "http://127.0.0.1:47810"},
    {"http://localhost:9000/", true, "http://localhost:9000"},
    {"http://127.1.2.3:80", true, "http://127.1.2.3:80"},
    {"http://[::1]:7777", true, "http://[::1]:7777"},
    {"https://lobby.example.org", true, "https://lobby.example.org:443"},
    {"https://10.0.0.5:8443", true, "https://10.0.0.5:8443"},
    {"http://10.0.0.5:7777", false, ""},        // plain text beyond this machine
    {"http://lobby.example.org", false, ""},
    {"http://127.0.0.1.example.org", false, ""},
    {"http://128.0.0.1", false, ""},
    {"ftp://127.0.0.1", false, ""},
    {"127.0.0.1:7777", false, ""},
    {"http://127.0.0.1:0", false, ""},
    {"http://127.0.0.1:65536", false, ""},
    {"http://127.0.0.1:77x", false, ""},
    {"http://127.0.0.1:7777/v1", false, ""},
    {"https://user@lobby.example.org", false, ""},
    {"https://", false, ""},
    {"https://bad host", false, ""},
};

TEST(ServiceAddress, OnlyLoopbackHttpOrHttps) {
  for (const AddressCase& c : kAddresses) {
    SCOPED_TRACE(c.text);
    std::string why;
    auto a = net::ServiceAddress::Parse(c.text, &why);
    EXPECT_EQ(a.has_value(), c.taken);
    if (a) {
      EXPECT_EQ(a->ToString(), c.canonical);
    } else {
      EXPECT_FALSE(why.empty());
    }
  }
}

TEST(ServiceAddress, ARefusedAddressFailsSignInAsUnreachable) {
  net::LobbyClient client(net::MakeRefusingBackend("plain http is allowed to this machine only"),
                          {std::filesystem::temp_directory_path() / ("vellmora-refused-" + std::to_string(::getpid())),
                           8.0, {}});
  std::optional<net::LobbyServiceError> error;
  client.Initialize("Ann");
  client.SignInAnonymouslyAsync().Then([] {}, [&](const net::LobbyServiceError& e) { error = e; });
  // One Pump() is enough for both Initialize and the sign-in; the text given to the backend comes
  // back as the error's message.
  client.Pump();
  ASSERT_TRUE(error);
  EXPECT_EQ(error->reason, net::Reason::kUnreachable);
  EXPECT_EQ(error->message, "plain http is allowed to this machine only");
  std::filesystem::remove(std::filesystem::temp_directory_path() / ("vellmora-refused-" + std::to_string(::getpid())));
}

}  // namespace
}  // namespace nettest
