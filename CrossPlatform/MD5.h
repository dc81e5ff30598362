#pragma once

// MD5 message digest (RFC 1321) and its hexadecimal text, used to check deployed archives.
//
// A digest is 16 bytes; an empty vector means "no digest".

#include <cstdint>
#include <string>
#include <vector>

class MD5
{
public:
    MD5();
    virtual ~MD5() = default;

    // Feeds `length` bytes.
    void Update(const unsigned char* data, unsigned int length);
    // Pads, appends the bit length and returns the digest. Further calls return the same digest; data fed after
    // the first call is ignored.
    std::vector<unsigned char> Final();

    // Upper-case hexadecimal, two digits per byte, high nibble first; empty for an empty digest.
    static std::string ToHexString(const std::vector<unsigned char>& digest);
    // The 16 bytes of a 32-character hexadecimal text (either case; any other character counts as 0), or an
    // empty vector for a text of any other length.
    static std::vector<unsigned char> ToHash(const std::string& text);
    // Digest of the file's bytes from `offset` to its end (empty input when the offset is at or past the end);
    // an empty vector when the file cannot be opened or read.
    static std::vector<unsigned char> ComputeMD5(const std::string& path, unsigned long offset);
    // True when `digest` has 16 bytes and equals the digest of the file from `offset`.
    static bool VerifyMD5(const std::string& path, const std::vector<unsigned char>& digest, unsigned long offset);

    // Size of the blocks a file is read in.
    static constexpr size_t kReadBlock = 2 * 1024 * 1024;

private:
    void Transform(const unsigned char* blocks, size_t count);

    uint32_t m_State[4];
    uint32_t m_Count[2]; // number of bits fed, low word first
    unsigned char m_Buffer[64];
    bool m_bFinal = false;
    unsigned char m_Digest[16] = {};
};
