// For the kill test of the record of what is on:
//   onrecordsaver FILE   writes the two records of onRecordSet in turn, without end (to be
//                        killed), and prints "written N" once the Nth is on disk
#include "onrecord.h"
#include "onrecordsets.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2)
        return 2;
    OnRecordWriter writer(args.at(1), {.report = [](const QString &message) {
                              std::fprintf(stderr, "%s\n", qPrintable(message));
                          }});
    for (int round = 0;; ++round) {
        writer.request(onRecordSet(round % 2));
        if (!writer.flush(std::chrono::minutes(1)))
            return 1;
        std::printf("written %d\n", round + 1);
        std::fflush(stdout);
    }
}
