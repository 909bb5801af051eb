// Utils::CheckInternetConnection: the connection probe over the maker's feed.
#include <memory>
#include <optional>

#include <eng/web_request.h>

#include "Services/CrossPromotionService.h"
#include "Services/MakerWebServices.h"
#include "Utils/Utils.h"

eng::Routine Utils::CheckInternetConnection(std::function<void(bool)> callback) {
  const MakerWebSettings settings = MakerWeb::Settings();
  bool connected = false;
  if (!settings.host.empty()) {
    eng::WebRequest get = eng::WebRequest::Get(settings.ServiceAddress(CrossPromotionService::kPath));
    get.timeoutSeconds = 30;
    auto reply = std::make_shared<std::optional<eng::WebReply>>();
    MakerWeb::Client().Send(std::move(get), [reply](const eng::WebReply& r) { *reply = r; });
    const eng::WaitUntil answered{[reply] { return reply->has_value(); }};
    co_await answered;
    // Only a connection error or an error status counts against the connection.
    // (a redirect or an answer too large to keep still came from the server).
    const eng::WebReply& r = **reply;
    connected = r.outcome == eng::WebOutcome::Success || r.outcome == eng::WebOutcome::BadReply ||
                (r.outcome == eng::WebOutcome::Refused && r.status < 400);
  }
  if (callback) callback(connected);
}
