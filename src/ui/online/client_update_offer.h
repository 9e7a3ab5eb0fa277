// OfferClientUpdate: once per start, after the main page has appeared, the software server is
// asked in the background whether a newer client exists; when it does (and the main page is still
// what the user sees), "New client version detected, please click Yes to update." with Yes and
// No; Yes opens the settings screen on its Update page. The start is never delayed by the server.
#pragma once

namespace torqwin::ui {

class IFrameContext;

// True when the question was asked for (a server is set and this is the first time this run).
bool OfferClientUpdate(IFrameContext& frame);
// Forgets that the offer was made, or (`offered` true) counts it as made (tests).
void resetClientUpdateOffer(bool offered = false);

}  // namespace torqwin::ui
