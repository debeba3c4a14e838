// The sound player, in a module of its own: Qt Multimedia and the audio libraries behind
// it are loaded on the first sound, not at every start of the program.
#include <QSoundEffect>
#include <QUrl>

namespace {

QSoundEffect* player() {
    // Lives until the program ends; one sound at a time, a new one replaces the last.
    static QSoundEffect* effect = new QSoundEffect;
    return effect;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void pastrel_play_sound(const char* path) {
    QSoundEffect* effect = player();
    effect->stop();
    effect->setSource(QUrl::fromLocalFile(QString::fromUtf8(path)));
    effect->play();
}
