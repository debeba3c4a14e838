// Plays a sound file through the system's own call, sndPlaySoundW, for the sound test to
// hear whether the system finds the file by its name.
//   pastrel_system_sound PATH     (the path in UTF-8)
#include <windows.h>

#include <mmsystem.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2)
        return 2;
    int n = MultiByteToWideChar(CP_UTF8, 0, argv[1], -1, nullptr, 0);
    std::wstring path(static_cast<std::size_t>(n > 0 ? n : 1), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, argv[1], -1, &path[0], n);
    BOOL started = sndPlaySoundW(path.c_str(), SND_ASYNC | SND_NODEFAULT);
    std::printf("sndPlaySoundW: %s\n", started ? "started" : "refused");
    std::fflush(stdout);
    Sleep(1500);
    return 0;
}
