/*
 * Routes SIGINT and SIGTERM through a pipe. The handler writes the signal's number as one byte
 * and, for the first signal only, arms a 0.8 s real-time timer. A socket notifier on the read end
 * turns each byte into stopRequested on the event loop. If SIGALRM fires before the destructor
 * disarms the timer, the first signal's default action is restored and raised. The pipe ends and
 * the first signal are process-wide, so an instance made while another holds the pipe stays
 * inactive.
 */
#include "StopSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/time.h>
#include <unistd.h>

namespace stormtap {

namespace {

int pipeEnds[2] = {-1, -1};
const int Handled[] = {SIGINT, SIGTERM};
volatile sig_atomic_t firstStop = 0;

// The orderly stop has this long; past it the signal's own action ends the
// process, whatever the one thread is stuck in.
constexpr long GraceMicroseconds = 800 * 1000;

// Only tv_usec is set, and 800000 stays below one second. A zero it_interval makes the timer fire
// once, and a zero value disarms it.
void setGrace(long microseconds)
{
    struct itimerval timer {};
    timer.it_value.tv_usec = microseconds;
    setitimer(ITIMER_REAL, &timer, nullptr);
}

// Runs on SIGALRM: the first signal gets its default action back and is raised again, so it ends
// the process as if it had never been handled.
void onGraceOver(int)
{
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(firstStop, &action, nullptr);
    raise(firstStop);
}

// errno is saved and restored because write may change it under the interrupted code. Later
// signals still write a byte but never push the deadline back.
void onSignal(int number)
{
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    // A full pipe already holds a stop request.
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &byte, 1);
    if (firstStop == 0) {
        firstStop = number;
        setGrace(GraceMicroseconds);
    }
    errno = saved;
}

// SA_RESTART lets interrupted system calls resume instead of failing with EINTR. Installing
// onSignal points SIGALRM at onGraceOver, and restoring SIG_DFL resets SIGALRM as well.
void setHandler(void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : Handled)
        sigaction(number, &action, nullptr);
    action.sa_handler = handler == SIG_DFL ? SIG_DFL : onGraceOver;
    sigaction(SIGALRM, &action, nullptr);
}

} // namespace

StopSignals::StopSignals(QObject *parent) : QObject(parent)
{
    // An open pipe means another instance owns the handlers. The non-blocking ends keep the
    // handler's write and readPipe's loop from ever waiting.
    if (pipeEnds[0] >= 0 || ::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_notifier = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &StopSignals::readPipe);
    setHandler(onSignal);
}

StopSignals::~StopSignals()
{
    if (!m_notifier)
        return;
    // The timer is disarmed before the handlers are reset, so an alarm still pending cannot end
    // the process after an orderly stop.
    setGrace(0); // stopped in time
    setHandler(SIG_DFL);
    delete m_notifier;
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    pipeEnds[0] = pipeEnds[1] = -1;
}

void StopSignals::readPipe()
{
    unsigned char bytes[16];
    ssize_t count;
    // Drains the non-blocking pipe until read fails. Each byte is one signal, so two Ctrl-C
    // presses give two stopRequested. Any byte other than SIGINT's can only be SIGTERM's.
    while ((count = ::read(pipeEnds[0], bytes, sizeof bytes)) > 0) {
        for (ssize_t i = 0; i < count; ++i)
            emit stopRequested(bytes[i] == SIGINT ? QStringLiteral("SIGINT") : QStringLiteral("SIGTERM"));
    }
}

} // namespace stormtap
