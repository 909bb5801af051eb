// auth.signIn: an install secret in, the player id and a session token out.
#include "online/args.h"
#include "online/crypto.h"
#include "online/service.h"

namespace online {

namespace {

// 32 bytes are 256 bits; at 6 bits a character that takes 42 full characters and one partial one,
// without padding.
constexpr std::size_t kInstallSecretLength = 43;  // 32 random bytes in base64url
constexpr std::size_t kProfileNameMax = 32;

// 1..32 characters of UTF-8 text without control characters (C0, DEL, C1).
bool ProfileNameAllowed(std::string_view name) {
  // The limit counts characters, not bytes, so 32 two-byte letters (64 bytes) still pass.
  const std::size_t n = Utf8Length(name);
  if (n < 1 || n > kProfileNameMax) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (c < 0x20 || c == 0x7F) return false;
    // U+0080..U+009F are encoded C2 80..C2 9F.
    if (c == 0xC2 && i + 1 < name.size() && static_cast<unsigned char>(name[i + 1]) <= 0x9F) return false;
  }
  return true;
}

// Stores no account: the id is derived again from the secret at each sign-in. The secret's length
// and alphabet are checked before it is used, and the refusal does not repeat it.
Json SignIn(Context& ctx, const Json& json) {
  Args args(json, {"installSecret", "profileName"});
  const Json& secret = args.Required("installSecret");
  if (!secret.is_string() || secret.get_ref<const std::string&>().size() != kInstallSecretLength ||
      secret.get_ref<const std::string&>().find_first_not_of(kUrlSafe) != std::string::npos) {
    BadRequest("'installSecret' must be 43 base64url characters");
  }
  const Json& name = args.Required("profileName");
  if (!name.is_string()) BadRequest("'profileName' must be text");
  if (!ProfileNameAllowed(name.get_ref<const std::string&>())) {
    Refuse(net::Reason::kProfileNameRefused, "the profile name must be 1..32 characters without control characters");
  }
  const TokenSigner& tokens = ctx.service.tokens();
  std::string playerId = tokens.PlayerIdFor(secret.get_ref<const std::string&>());
  // The caller has no signed-in id yet, so the request is counted under the id just derived,
  // before a token is issued.
  ctx.service.CountRequest(ctx.op, playerId, 20);
  const std::int64_t lifetime = ctx.service.config().tokenLifetimeS;
  // Issue needs playerId, so it must run before the next line moves it away.
  std::string token = tokens.Issue(playerId, ctx.clock.NowSeconds() + lifetime);
  return Json{{"playerId", std::move(playerId)}, {"token", std::move(token)}, {"expiresIn", lifetime}};
}

}  // namespace

// Signing in is how a token is obtained, so it cannot demand one.
void AddAuthOps(OpTable& ops) { ops.Add("auth.signIn", {SignIn, /*signedIn=*/false}); }

}  // namespace online
