// The floor that the program's start-up and rest are held against: an empty Qt Widgets window of
// the program's size with two 1-second timers, as a naive program with two channels would tick.
// With --label it also shows one line of text, which costs the set-up of the fonts that an empty
// window never needs.
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Brisolva floor"));
    window.resize(393, 202);
    if (app.arguments().contains(QStringLiteral("--label"))) {
        auto *label = new QLabel(QStringLiteral("minuter över hel timme"), &window);
        label->move(8, 8);
    }

    int ticks = 0;
    QTimer timer1;
    QTimer timer2;
    for (QTimer *timer : {&timer1, &timer2}) {
        QObject::connect(timer, &QTimer::timeout, &window, [&ticks] { ++ticks; });
        timer->start(1000);
    }

    window.show();
    return app.exec();
}
