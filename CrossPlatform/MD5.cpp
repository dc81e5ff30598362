/*
 * Computes MD5 digests of byte streams and files, and converts digests to and from hexadecimal
 * text. Update counts the bits, holds an incomplete 64-byte block in m_Buffer and hands whole
 * blocks to Transform, which folds them into m_State. Final sends the padding and the length
 * through Update as well and then freezes the digest, so one object serves one message. ComputeMD5
 * runs that sequence over a file, and VerifyMD5 compares its result with an expected digest.
 */
#include "MD5.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

inline uint32_t Rotl(uint32_t x, int n)
{
    // n must lie between 1 and 31, since a shift by 32 bits is undefined; the steps below use 4 to
    // 23.
    return (x << n) | (x >> (32 - n));
}

// Little-endian load of one message word; a plain load on the usual hosts.
inline uint32_t LoadLE(const unsigned char* p)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    uint32_t v;
    // Copying avoids a misaligned read: p may point anywhere in the caller's data.
    std::memcpy(&v, p, 4);
    return v;
#else
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
#endif
}

inline void StoreLE(unsigned char* p, uint32_t v)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}

// The four auxiliary functions, in forms with short dependency chains: F and G select bit by bit (G's two
// halves are disjoint, so they can be added, which lets the compiler start the sum before x is known).
#define MD5_F(x, y, z) ((z) ^ ((x) & ((y) ^ (z))))
#define MD5_G(x, y, z) (((x) & (z)) + ((y) & ~(z)))
#define MD5_H(x, y, z) ((x) ^ (y) ^ (z))
#define MD5_I(x, y, z) ((y) ^ ((x) | ~(z)))

// One step changes only its first argument. The calls rotate the roles of a, b, c and d instead of
// moving values, so four steps update each variable once. The arguments are evaluated in place and
// must be plain variables or constants.
#define MD5_STEP(f, a, b, c, d, m, t, s)                                                                               \
    do {                                                                                                               \
        (a) += (m) + (t);                                                                                              \
        (a) += f((b), (c), (d));                                                                                       \
        (a) = Rotl((a), (s)) + (b);                                                                                    \
    } while (false)

// A single 1 bit followed by zeros. 64 bytes suffice because Final takes at most 64, when the
// buffer holds exactly 56.
const unsigned char kPadding[64] = {0x80};

} // namespace

MD5::MD5()
{
    // The starting state fixed by the MD5 standard; another value would change every digest.
    m_State[0] = 0x67452301u;
    m_State[1] = 0xefcdab89u;
    m_State[2] = 0x98badcfeu;
    m_State[3] = 0x10325476u;
    m_Count[0] = m_Count[1] = 0;
    std::memset(m_Buffer, 0, sizeof m_Buffer);
}

void MD5::Transform(const unsigned char* p, size_t count)
{
    // The state stays in locals across all blocks and is stored once at the end, so a count of 0
    // leaves it unchanged.
    uint32_t a = m_State[0], b = m_State[1], c = m_State[2], d = m_State[3];
    for (; count > 0; --count, p += 64) {
        const uint32_t x0 = LoadLE(p), x1 = LoadLE(p + 4), x2 = LoadLE(p + 8), x3 = LoadLE(p + 12);
        const uint32_t x4 = LoadLE(p + 16), x5 = LoadLE(p + 20), x6 = LoadLE(p + 24), x7 = LoadLE(p + 28);
        const uint32_t x8 = LoadLE(p + 32), x9 = LoadLE(p + 36), x10 = LoadLE(p + 40), x11 = LoadLE(p + 44);
        const uint32_t x12 = LoadLE(p + 48), x13 = LoadLE(p + 52), x14 = LoadLE(p + 56), x15 = LoadLE(p + 60);
        // The values before this block are added back after the four rounds, which chains each
        // block to the ones before it.
        const uint32_t aa = a, bb = b, cc = c, dd = d;

        // The first round takes the message words in order, 0 to 15.
        MD5_STEP(MD5_F, a, b, c, d, x0, 0xd76aa478u, 7);
        MD5_STEP(MD5_F, d, a, b, c, x1, 0xe8c7b756u, 12);
        MD5_STEP(MD5_F, c, d, a, b, x2, 0x242070dbu, 17);
        MD5_STEP(MD5_F, b, c, d, a, x3, 0xc1bdceeeu, 22);
        MD5_STEP(MD5_F, a, b, c, d, x4, 0xf57c0fafu, 7);
        MD5_STEP(MD5_F, d, a, b, c, x5, 0x4787c62au, 12);
        MD5_STEP(MD5_F, c, d, a, b, x6, 0xa8304613u, 17);
        MD5_STEP(MD5_F, b, c, d, a, x7, 0xfd469501u, 22);
        MD5_STEP(MD5_F, a, b, c, d, x8, 0x698098d8u, 7);
        MD5_STEP(MD5_F, d, a, b, c, x9, 0x8b44f7afu, 12);
        MD5_STEP(MD5_F, c, d, a, b, x10, 0xffff5bb1u, 17);
        MD5_STEP(MD5_F, b, c, d, a, x11, 0x895cd7beu, 22);
        MD5_STEP(MD5_F, a, b, c, d, x12, 0x6b901122u, 7);
        MD5_STEP(MD5_F, d, a, b, c, x13, 0xfd987193u, 12);
        MD5_STEP(MD5_F, c, d, a, b, x14, 0xa679438eu, 17);
        MD5_STEP(MD5_F, b, c, d, a, x15, 0x49b40821u, 22);

        // From here the word number starts at 1 and advances by 5 modulo 16: 1, 6, 11, 0 and so
        // on.
        MD5_STEP(MD5_G, a, b, c, d, x1, 0xf61e2562u, 5);
        MD5_STEP(MD5_G, d, a, b, c, x6, 0xc040b340u, 9);
        MD5_STEP(MD5_G, c, d, a, b, x11, 0x265e5a51u, 14);
        MD5_STEP(MD5_G, b, c, d, a, x0, 0xe9b6c7aau, 20);
        MD5_STEP(MD5_G, a, b, c, d, x5, 0xd62f105du, 5);
        MD5_STEP(MD5_G, d, a, b, c, x10, 0x02441453u, 9);
        MD5_STEP(MD5_G, c, d, a, b, x15, 0xd8a1e681u, 14);
        MD5_STEP(MD5_G, b, c, d, a, x4, 0xe7d3fbc8u, 20);
        MD5_STEP(MD5_G, a, b, c, d, x9, 0x21e1cde6u, 5);
        MD5_STEP(MD5_G, d, a, b, c, x14, 0xc33707d6u, 9);
        MD5_STEP(MD5_G, c, d, a, b, x3, 0xf4d50d87u, 14);
        MD5_STEP(MD5_G, b, c, d, a, x8, 0x455a14edu, 20);
        MD5_STEP(MD5_G, a, b, c, d, x13, 0xa9e3e905u, 5);
        MD5_STEP(MD5_G, d, a, b, c, x2, 0xfcefa3f8u, 9);
        MD5_STEP(MD5_G, c, d, a, b, x7, 0x676f02d9u, 14);
        MD5_STEP(MD5_G, b, c, d, a, x12, 0x8d2a4c8au, 20);

        // The third round starts at word 5 and advances by 3 modulo 16: 5, 8, 11, 14, 1.
        MD5_STEP(MD5_H, a, b, c, d, x5, 0xfffa3942u, 4);
        MD5_STEP(MD5_H, d, a, b, c, x8, 0x8771f681u, 11);
        MD5_STEP(MD5_H, c, d, a, b, x11, 0x6d9d6122u, 16);
        MD5_STEP(MD5_H, b, c, d, a, x14, 0xfde5380cu, 23);
        MD5_STEP(MD5_H, a, b, c, d, x1, 0xa4beea44u, 4);
        MD5_STEP(MD5_H, d, a, b, c, x4, 0x4bdecfa9u, 11);
        MD5_STEP(MD5_H, c, d, a, b, x7, 0xf6bb4b60u, 16);
        MD5_STEP(MD5_H, b, c, d, a, x10, 0xbebfbc70u, 23);
        MD5_STEP(MD5_H, a, b, c, d, x13, 0x289b7ec6u, 4);
        MD5_STEP(MD5_H, d, a, b, c, x0, 0xeaa127fau, 11);
        MD5_STEP(MD5_H, c, d, a, b, x3, 0xd4ef3085u, 16);
        MD5_STEP(MD5_H, b, c, d, a, x6, 0x04881d05u, 23);
        MD5_STEP(MD5_H, a, b, c, d, x9, 0xd9d4d039u, 4);
        MD5_STEP(MD5_H, d, a, b, c, x12, 0xe6db99e5u, 11);
        MD5_STEP(MD5_H, c, d, a, b, x15, 0x1fa27cf8u, 16);
        MD5_STEP(MD5_H, b, c, d, a, x2, 0xc4ac5665u, 23);

        // The last round starts at word 0 and advances by 7 modulo 16: 0, 7, 14, 5, 12.
        MD5_STEP(MD5_I, a, b, c, d, x0, 0xf4292244u, 6);
        MD5_STEP(MD5_I, d, a, b, c, x7, 0x432aff97u, 10);
        MD5_STEP(MD5_I, c, d, a, b, x14, 0xab9423a7u, 15);
        MD5_STEP(MD5_I, b, c, d, a, x5, 0xfc93a039u, 21);
        MD5_STEP(MD5_I, a, b, c, d, x12, 0x655b59c3u, 6);
        MD5_STEP(MD5_I, d, a, b, c, x3, 0x8f0ccc92u, 10);
        MD5_STEP(MD5_I, c, d, a, b, x10, 0xffeff47du, 15);
        MD5_STEP(MD5_I, b, c, d, a, x1, 0x85845dd1u, 21);
        MD5_STEP(MD5_I, a, b, c, d, x8, 0x6fa87e4fu, 6);
        MD5_STEP(MD5_I, d, a, b, c, x15, 0xfe2ce6e0u, 10);
        MD5_STEP(MD5_I, c, d, a, b, x6, 0xa3014314u, 15);
        MD5_STEP(MD5_I, b, c, d, a, x13, 0x4e0811a1u, 21);
        MD5_STEP(MD5_I, a, b, c, d, x4, 0xf7537e82u, 6);
        MD5_STEP(MD5_I, d, a, b, c, x11, 0xbd3af235u, 10);
        MD5_STEP(MD5_I, c, d, a, b, x2, 0x2ad7d2bbu, 15);
        MD5_STEP(MD5_I, b, c, d, a, x9, 0xeb86d391u, 21);

        a += aa;
        b += bb;
        c += cc;
        d += dd;
    }
    m_State[0] = a;
    m_State[1] = b;
    m_State[2] = c;
    m_State[3] = d;
}

void MD5::Update(const unsigned char* data, unsigned int length)
{
    if (m_bFinal || length == 0)
        return;
    // The fill level of m_Buffer is not stored but derived from the bit count. After 70 bytes the
    // count is 560; 560 >> 3 is 70, and its low six bits give 6. It must be read before the count
    // is updated.
    unsigned int used = (m_Count[0] >> 3) & 0x3f;
    // Bit count modulo 2^64, as two words.
    uint32_t low = m_Count[0] + (length << 3);
    // An unsigned sum smaller than its old value has wrapped, so a carry goes to the high word.
    if (low < m_Count[0])
        ++m_Count[1];
    m_Count[0] = low;
    // Adds the three bits that length << 3 pushed out. For 0x20000000 bytes the low word gains 0
    // and the high word gains 1.
    m_Count[1] += length >> 29;

    // Top up a partly filled buffer first, then digest whole blocks straight from the input.
    if (used) {
        unsigned int room = 64 - used;
        // When length equals room the block is full and must be digested now; otherwise the next
        // call would derive a fill level of 0 and overwrite it.
        if (length < room) {
            std::memcpy(m_Buffer + used, data, length);
            return;
        }
        std::memcpy(m_Buffer + used, data, room);
        Transform(m_Buffer, 1);
        data += room;
        length -= room;
    }
    size_t blocks = length / 64;
    if (blocks)
        Transform(data, blocks);
    data += blocks * 64;
    length -= static_cast<unsigned int>(blocks * 64);
    // The buffer is empty at this point, so the remainder starts at its first byte.
    if (length)
        std::memcpy(m_Buffer, data, length);
}

std::vector<unsigned char> MD5::Final()
{
    if (!m_bFinal) {
        unsigned char bits[8];
        // The length is saved before padding, because Update counts the padding bytes too.
        StoreLE(bits, m_Count[0]);
        StoreLE(bits + 4, m_Count[1]);
        unsigned int used = (m_Count[0] >> 3) & 0x3f;
        // Pads to 56 bytes modulo 64, leaving 8 for the length. With 3 bytes used it adds 53; with
        // 60 used it adds 60, spilling into a further block.
        unsigned int padLen = used < 56 ? 56 - used : 120 - used;
        Update(kPadding, padLen);
        // These 8 bytes complete the last block, so Transform has run on everything before m_State
        // is read.
        Update(bits, 8);
        for (int i = 0; i < 4; ++i)
            StoreLE(m_Digest + 4 * i, m_State[i]);
        // Set only after both Update calls, which would otherwise be ignored.
        m_bFinal = true;
    }
    return std::vector<unsigned char>(m_Digest, m_Digest + 16);
}

std::string MD5::ToHexString(const std::vector<unsigned char>& digest)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string s;
    s.reserve(digest.size() * 2);
    for (unsigned char b : digest) {
        s.push_back(kDigits[b >> 4]);
        s.push_back(kDigits[b & 0x0f]);
    }
    return s;
}

namespace {

unsigned char HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return static_cast<unsigned char>(c - '0');
    if (c >= 'A' && c <= 'F')
        return static_cast<unsigned char>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f')
        return static_cast<unsigned char>(c - 'a' + 10);
    return 0;
}

} // namespace

std::vector<unsigned char> MD5::ToHash(const std::string& text)
{
    if (text.size() != 32)
        return {};
    std::vector<unsigned char> digest(16);
    // Two characters make one byte, high nibble first: "7F" gives 7 << 4 | 15, which is 127.
    for (size_t i = 0; i < 16; ++i)
        digest[i] = static_cast<unsigned char>((HexValue(text[2 * i]) << 4) | HexValue(text[2 * i + 1]));
    return digest;
}

std::vector<unsigned char> MD5::ComputeMD5(const std::string& path, unsigned long offset)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return {};
    }
    MD5 md5;
    // A block of the file's size, at most 2 MiB; at least one page for files that report no size.
    size_t size = st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0;
    // Only a regular file's size can show that the offset is past the end. Reading is then skipped
    // and Final yields the digest of empty input, not an empty vector.
    bool pastEnd = S_ISREG(st.st_mode) && offset >= size;
    if (!pastEnd) {
        // Input that cannot seek, such as a pipe, fails here instead of being digested from the
        // wrong position.
        if (offset > 0 && ::lseek(fd, static_cast<off_t>(offset), SEEK_SET) < 0) {
            ::close(fd);
            return {};
        }
#ifdef POSIX_FADV_SEQUENTIAL
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
        size_t blockSize = std::clamp<size_t>(size, 4096, kReadBlock);
        std::unique_ptr<unsigned char[]> buf(new unsigned char[blockSize]);
        for (;;) {
            // A read may return fewer bytes than asked for, so only 0 ends the loop. Update
            // accepts pieces of any size, and the block limit keeps r within unsigned int.
            ssize_t r = ::read(fd, buf.get(), blockSize);
            if (r < 0) {
                if (errno == EINTR)
                    continue;
                // A read error must not pass for the digest of a shorter file.
                ::close(fd);
                return {};
            }
            if (r == 0)
                break;
            md5.Update(buf.get(), static_cast<unsigned int>(r));
        }
    }
    ::close(fd);
    return md5.Final();
}

bool MD5::VerifyMD5(const std::string& path, const std::vector<unsigned char>& digest, unsigned long offset)
{
    // Rejects a malformed digest before any file is read, and keeps an empty one from matching the
    // empty result of a failed read.
    if (digest.size() != 16)
        return false;
    std::vector<unsigned char> actual = ComputeMD5(path, offset);
    return actual.size() == 16 && actual == digest;
}
