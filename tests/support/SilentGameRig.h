#pragma once
// What a test of the whole interface runs on: a home of its own, a virtual
// clock, a responder that answers every panel, and silent movies of one
// length. Members in this order: the home first, the interface last.

#include "tests/support/GameTestHome.h"

#include "media/Movie.h"
#include "media/SilentBackend.h"
#include "platform/Clock.h"
#include "platform/PanelResponder.h"
#include "platform/VirtualClock.h"

#include <memory>
#include <optional>

class SilentGameRig
{
protected:
    explicit SilentGameRig(int trackSeconds) : m_trackSeconds(trackSeconds) {}

    int m_trackSeconds;
    GameTestHome m_home;
    platform::VirtualClock m_clock{1000.0};
    platform::ScopedClock m_scopedClock{m_clock};
    platform::PanelResponder m_responder;
    media::ScopedBackend m_scopedBackend{
        std::make_unique<media::SilentBackend>([seconds = m_trackSeconds](const QString &) {
            media::SilentTrack track;
            track.duration = media::TimeValue(seconds * media::kTimeScale);
            return std::optional<media::SilentTrack>(track);
        })};
};
