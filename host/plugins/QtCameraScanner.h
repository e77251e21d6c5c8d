#pragma once

#include "platform/CameraScanner.h"

// The camera is available when the system lists a video input; the decoding
// of frames belongs to the counter sale's scanner.
class QtCameraScanner : public CameraScanner
{
    Q_OBJECT
public:
    bool isAvailable() const override;
    void start() override;
    void stop() override;
};
