#include "archive/windows1251.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>

namespace tarem::archive {

namespace {

// The length of the UTF-8 sequence that starts with this byte; 1 for a stray byte.
std::size_t sequenceLength(unsigned char lead) {
    if (lead >= 0xF0 && lead < 0xF8) {
        return 4;
    }
    if (lead >= 0xE0) {
        return lead < 0xF0 ? 3 : 1;
    }
    return lead >= 0xC0 ? 2 : 1;
}

class Converter {
public:
    Converter() : cd_(::iconv_open("CP1251", "UTF-8")) {}
    ~Converter() {
        if (valid()) {
            ::iconv_close(cd_);
        }
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return cd_; }

private:
    iconv_t cd_;
};

} // namespace

std::string ToWindows1251(std::string_view utf8) {
    static const Converter converter;
    std::string out;
    out.reserve(utf8.size());
    if (!converter.valid()) {
        // Without the code page keep what is plain ASCII and mark the rest.
        for (std::size_t i = 0; i < utf8.size();
             i += sequenceLength(static_cast<unsigned char>(utf8[i]))) {
            out += static_cast<unsigned char>(utf8[i]) < 0x80 ? utf8[i] : '?';
        }
        return out;
    }
    ::iconv(converter.get(), nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(utf8.data());
    std::size_t inLeft = utf8.size();
    char buffer[256];
    while (inLeft > 0) {
        char* dst = buffer;
        std::size_t dstLeft = sizeof buffer;
        const std::size_t r = ::iconv(converter.get(), &in, &inLeft, &dst, &dstLeft);
        out.append(buffer, static_cast<std::size_t>(dst - buffer));
        if (r != static_cast<std::size_t>(-1) || errno == E2BIG) {
            continue;
        }
        // EILSEQ or EINVAL: one character that cannot be written here.
        const std::size_t skip = std::min(inLeft, sequenceLength(static_cast<unsigned char>(*in)));
        out += '?';
        in += skip;
        inLeft -= skip;
    }
    return out;
}

} // namespace tarem::archive
