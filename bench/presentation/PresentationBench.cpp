// The answer selector's costs on the offscreen platform:
//   tonrix-presentation-bench [--benchmark_filter=...]
// A repaint of a 400 x 300 selector with five answers and shadows (into an
// image at 1x and 2x pixel density, shadows cached), a first paint at a new
// size (shadows rendered), and a pointer-motion event over the bars.
#include "Source/interface/GameSelector.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>

#include <benchmark/benchmark.h>

namespace {

QStringList answers()
{
    return {QStringLiteral("Paper Lanterns"), QStringLiteral("Northbound Train"),
            QStringLiteral("Copper Sky"), QStringLiteral("The Long Way Home"),
            QStringLiteral("Satellites")};
}

void answering(GameSelector &selector)
{
    selector.resize(400, 300);
    selector.setValue(answers());
    selector.setSelectedRow(2);
    selector.setCorrectAnswerRow(-1);
    selector.setEnabled(true);
}

void repaint(benchmark::State &state)
{
    const qreal ratio = qreal(state.range(0));
    GameSelector selector;
    answering(selector);
    QImage image(QSize(400, 300) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::black);
    selector.render(&image); // the shadows, once
    for (auto _ : state) {
        selector.render(&image);
        benchmark::ClobberMemory();
    }
    state.counters["shadowRenders"] = selector.shadow().renderCount();
}
BENCHMARK(repaint)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void repaintAtNewSize(benchmark::State &state)
{
    GameSelector selector;
    answering(selector);
    QImage image(420, 300, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    int width = 400;
    for (auto _ : state) {
        width = width == 400 ? 401 : 400;
        selector.resize(width, 300);
        selector.render(&image);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(repaintAtNewSize)->Unit(benchmark::kMicrosecond);

void pointerMotion(benchmark::State &state)
{
    GameSelector selector;
    answering(selector);
    const double rowHeight = 268.0 / 9.0;
    int row = 0;
    for (auto _ : state) {
        row = (row + 1) % 5;
        const QPointF point(200, 16 + 2 * row * rowHeight + rowHeight / 2);
        QMouseEvent move(QEvent::MouseMove, point, point, Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(&selector, &move);
    }
    // The redisplays that the moves asked for are left to the event loop.
    QCoreApplication::processEvents();
}
BENCHMARK(pointerMotion)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
