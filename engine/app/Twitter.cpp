#include "engine/app/Twitter.h"

#include "engine/app/Networking.h"
#include "engine/app/ServiceInstance.h"
#include "engine/app/WebServiceSettings.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/core/os/Log.h"

namespace keld {

namespace {

ServiceInstance<ITwitter>& twitterSlot() {
    static ServiceInstance<ITwitter> slot;
    return slot;
}

void makeDefaultTwitter() { twitterSlot().defaultInstance(); }

void addTwitterListeners() {
    makeDefaultTwitter();
    GlobalEvents::addEventListener(TEST_INTERFACES, FunctionFunctor<>(&makeDefaultTwitter));
}

void removeTwitterListeners() {
    GlobalEvents::removeEventListener(TEST_INTERFACES, FunctionFunctor<>(&makeDefaultTwitter));
}

}  // namespace

INITIALIZER(addTwitterListeners, removeTwitterListeners);

ITwitter::ITwitter() { className_ = "ITwitter"; }

ITwitter::~ITwitter() = default;

ITwitter* ITwitter::getInstance() { return twitterSlot().current(); }

void ITwitter::setInstance(ITwitter* twitter) { twitterSlot().install(twitter); }

void ITwitter::resetInstance() { twitterSlot().reset(); }

std::string ITwitter::webTweetUrl(const std::string& text, const std::string& link) {
    const std::string page = WebServiceSettings::snapshot()->tweetPage;
    if (page.empty()) return {};
    std::string url = page + "/intent/tweet?text=" + text;
    if (!link.empty()) url += ": " + link;
    return url;
}

bool ITwitter::tweet(const std::string& text, const std::string& /*image*/, const std::string& link) {
    const std::string url = webTweetUrl(text, link);
    if (url.empty()) {
        logMessage("ITwitter: no tweet page is set; nothing was opened");
        return false;
    }
    INetworking::getInstance()->openUrl(url);
    return true;
}

}  // namespace keld
