#pragma once

class QNetworkAccessManager;

// The one network access manager of the process, living on the UI thread and
// going with the application object. A manager takes its replies along when
// it goes: the requests still waiting on them end then (SenderGone), so a
// shorter-lived one would cut requests off before they are answered.
QNetworkAccessManager &network();
