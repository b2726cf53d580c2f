#pragma once
// What a test of the whole interface runs on: a home of its own, a virtual
// clock, a responder that answers every panel, silent movies of one length,
// and the interface with the look-ups of its widgets. Members in this order:
// the home first, the interface last.

#include "Source/interface/GameSelector.h"
#include "Source/interface/MainInterface.h"
#include "tests/support/GameTestHome.h"

#include "media/Movie.h"
#include "media/SilentBackend.h"
#include "platform/Clock.h"
#include "platform/Documents.h"
#include "platform/PanelResponder.h"
#include "platform/VirtualClock.h"

#include <QMainWindow>
#include <QStackedWidget>

#include <gtest/gtest.h>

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
    std::unique_ptr<MainInterface> m_interface;

    template <typename Widget> Widget *widget(const char *name)
    {
        auto *found = m_interface->mainWindow().findChild<Widget *>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    GameSelector &selector() { return *widget<GameSelector>("gameSelector"); }
    QString page()
    {
        return platform::selectedTabViewItemIdentifier(widget<QStackedWidget>("tabView"));
    }
};
