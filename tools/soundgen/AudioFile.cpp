// WAV and Ogg Vorbis encoding, and whole-file writes.

#include "tools/soundgen/AudioFile.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace soundgen {

namespace {

// Turns rendered samples into a finished sound file in memory, then puts it on disk. Both encoders
// take mono floats and fill a byte vector without touching the file system. The WAV path writes a
// fixed 44-byte header with the two little helpers here, while the Ogg path drives libvorbis and
// libogg from header packets to the last page. The file writer knows nothing of formats and takes
// whatever bytes it is given.
void PutLE(std::vector<uint8_t>& b, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void PutTag(std::vector<uint8_t>& b, const char* tag) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(tag[i]));
}

}  // namespace

// The RIFF size counts what follows its own first 8 bytes, hence 36 of the 44 header bytes plus
// the data: 1000 samples give 2000 data bytes and a RIFF size of 2036.
std::vector<uint8_t> EncodeWav16(const std::vector<float>& samples, int sampleRate) {
    const auto dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::vector<uint8_t> b;
    b.reserve(44 + dataBytes);
    PutTag(b, "RIFF");
    PutLE(b, 36 + dataBytes, 4);
    PutTag(b, "WAVE");
    PutTag(b, "fmt ");
    PutLE(b, 16, 4);                                    // chunk size
    PutLE(b, 1, 2);                                     // PCM
    PutLE(b, 1, 2);                                     // mono
    PutLE(b, static_cast<uint32_t>(sampleRate), 4);
    PutLE(b, static_cast<uint32_t>(sampleRate) * 2, 4); // bytes per second
    PutLE(b, 2, 2);                                     // bytes per frame
    PutLE(b, 16, 2);                                    // bits per sample
    PutTag(b, "data");
    PutLE(b, dataBytes, 4);
    for (float s : samples) {
        // Infinities as well as NaN become silence; only finite values are clamped.
        const float c = std::isfinite(s) ? std::clamp(s, -1.f, 1.f) : 0.f;
        // Scaling by 32767 keeps both ends in int16 range: 1 gives 32767, -1 gives -32767, and 0.5
        // rounds to 16384.
        const auto v = static_cast<int16_t>(std::lround(c * 32767.f));
        PutLE(b, static_cast<uint16_t>(v), 2);
    }
    return b;
}

// Feeds samples to the encoder in blocks and moves every packet and page it yields into `out`.
// When the encoder refuses the settings, `out` keeps its old contents, since it is cleared only
// after setup.
bool EncodeOggVorbis(const std::vector<float>& samples, int sampleRate, float quality, std::vector<uint8_t>& out,
                     std::string& error) {
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, 1, sampleRate, quality) != 0) {
        vorbis_info_clear(&vi);
        error = "the Vorbis encoder does not take " + std::to_string(sampleRate) + " Hz at quality " + std::to_string(quality);
        return false;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "ENCODER", "pp-soundgen");
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 0x50505347);  // fixed serial: reproducible files

    out.clear();
    ogg_page og;
    ogg_packet op;
    // `og` only points into the stream's own buffers, so header and body are copied out before the
    // next libogg call.
    auto putPage = [&] { out.insert(out.end(), og.header, og.header + og.header_len); out.insert(out.end(), og.body, og.body + og.body_len); };

    {
        // A Vorbis decoder needs these three packets first and in this order.
        ogg_packet header, comments, codebooks;
        vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
        ogg_stream_packetin(&os, &header);
        ogg_stream_packetin(&os, &comments);
        ogg_stream_packetin(&os, &codebooks);
        while (ogg_stream_flush(&os, &og) != 0) putPage();  // audio starts on a fresh page
    }

    constexpr std::size_t kBlock = 4096;
    std::size_t done = 0;
    bool eos = false;
    while (!eos) {
        // 10000 samples go in as 4096, 4096 and 1808; the fourth round finds n == 0 and signals
        // the end. Empty input signals it in the first round.
        const std::size_t n = std::min(kBlock, samples.size() - done);
        if (n == 0) {
            vorbis_analysis_wrote(&vd, 0);  // end of stream
        } else {
            float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            std::copy(samples.begin() + static_cast<std::ptrdiff_t>(done), samples.begin() + static_cast<std::ptrdiff_t>(done + n), buffer[0]);
            vorbis_analysis_wrote(&vd, static_cast<int>(n));
            done += n;
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            // No packet is taken here: the block goes through the bitrate manager, which hands out
            // the packets below.
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            while (vorbis_bitrate_flushpacket(&vd, &op) != 0) {
                ogg_stream_packetin(&os, &op);
                while (!eos && ogg_stream_pageout(&os, &og) != 0) {
                    putPage();
                    if (ogg_page_eos(&og)) eos = true;
                }
            }
        }
        if (n == 0 && !eos) {
            // Everything is in; the last page is written by a flush.
            while (ogg_stream_flush(&os, &og) != 0) putPage();
            eos = true;
        }
    }

    // Torn down in reverse dependency: the block uses the DSP state, which uses the info, so the
    // info goes last.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return true;
}

bool WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) {
    namespace fs = std::filesystem;
    const fs::path target(path);
    std::error_code ec;
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    // The temporary sits beside the target, so the rename stays within one folder.
    const fs::path temp = target.string() + ".tmp";
    {
        std::ofstream f(temp, std::ios::binary | std::ios::trunc);
        if (!f) {
            error = "cannot write " + temp.string();
            return false;
        }
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Closed before the check because buffered bytes may reach the disk only now; a full disk
        // would otherwise go unnoticed.
        f.close();
        if (!f) {
            error = "cannot write " + temp.string();
            fs::remove(temp, ec);
            return false;
        }
    }
    fs::rename(temp, target, ec);
    if (ec) {
        // The message is built before the clean-up, which overwrites `ec`.
        error = "cannot replace " + target.string() + ": " + ec.message();
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

}  // namespace soundgen
