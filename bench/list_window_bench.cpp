// The list window on a long list, offscreen: how long reading and computing take, how often the
// progress bar moved, and the longest time the window's event loop went without turning (a 5 ms
// timer that should tick on time; a late tick is a window that would not answer a key).
// Usage: list_window_bench LIST [SAVE_AS]
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProgressBar>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <set>
#include <vector>

#include "archive/archive.h"
#include "engine/fiscal_code.h"
#include "program_dir.h"
#include "ui/frmlista.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s LIST [SAVE_AS]\n", argv[0]);
    return 64;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const zet::OpenResult opened = zet::OpenArchive(ProgramDir() + "/");
  if (!opened.archive) {
    std::fprintf(stderr, "no archive beside the program\n");
    return 1;
  }

  QElapsedTimer clock;
  clock.start();
  auto* window = new zet::ui::FrmLista(*opened.archive, QString::fromLocal8Bit(argv[1]));
  window->setAttribute(Qt::WA_DeleteOnClose, false);
  window->show();
  auto* bar = window->findChild<QProgressBar*>(QStringLiteral("PrgLista"));

  std::vector<qint64> gaps;
  std::set<int> values;
  qint64 last = clock.elapsed(), firstValue = -1;
  QTimer tick;
  tick.setInterval(5);
  QObject::connect(&tick, &QTimer::timeout, [&] {
    const qint64 now = clock.elapsed();
    gaps.push_back(now - last);
    last = now;
    if (bar->maximum() > 1) {
      if (firstValue < 0) firstValue = now;
      values.insert(bar->value());
    }
    // exit(), not quit(): quit() would close the window first.
    if (!window->property("Computing").toBool()) QCoreApplication::exit(0);
  });
  tick.start();
  app.exec();
  const qint64 computed = clock.elapsed();

  std::sort(gaps.begin(), gaps.end());
  const auto at = [&gaps](double q) {
    return gaps.empty() ? 0 : gaps[static_cast<std::size_t>(q * (gaps.size() - 1))];
  };
  std::printf("rows read and computed in %lld ms (rows known after %lld ms)\n",
              static_cast<long long>(computed), static_cast<long long>(firstValue));
  std::printf("progress bar: %zu different values up to %d\n", values.size(), bar->maximum());
  std::printf("event loop gaps: median %lld ms, 99th percentile %lld ms, longest %lld ms\n",
              static_cast<long long>(at(0.5)), static_cast<long long>(at(0.99)),
              static_cast<long long>(gaps.empty() ? 0 : gaps.back()));

  if (argc > 2) {
    // Saving runs on the worker too: the same watch on the event loop meanwhile.
    gaps.clear();
    const qint64 start = clock.elapsed();
    last = start;
    bool started = false;
    QMetaObject::invokeMethod(window, "SaveTo", Q_RETURN_ARG(bool, started),
                              Q_ARG(QString, QString::fromLocal8Bit(argv[2])));
    QObject::disconnect(&tick, nullptr, nullptr, nullptr);
    QObject::connect(&tick, &QTimer::timeout, [&] {
      const qint64 now = clock.elapsed();
      gaps.push_back(now - last);
      last = now;
      if (!window->property("Saving").toBool()) QCoreApplication::exit(0);
    });
    if (started) app.exec();
    std::sort(gaps.begin(), gaps.end());
    std::printf("saved in %lld ms; event loop gaps meanwhile: longest %lld ms\n",
                static_cast<long long>(clock.elapsed() - start),
                static_cast<long long>(gaps.empty() ? 0 : gaps.back()));
  }
  delete window;
  return 0;
}
