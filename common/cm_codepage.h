#pragma once
// Conversions between wide text, narrow (ANSI) text and UTF-8.
//
// The ANSI code page is UTF-8 on this platform, so the ANSI<->UTF-8 functions copy
// (up to the first zero byte). Functions that name GBK (code page 936), and the
// double-byte character helpers, convert GBK for real. Wide text is std::wstring.
#include <cstddef>
#include <string>

std::string cm_wide_to_utf8(const std::wstring& text);
std::wstring cm_utf8_to_wide(const char* text);
std::wstring cm_acp_to_wide(const char* text);
std::wstring cm_ansi_to_wide(const std::string& text);
void cm_wide_to_oem(const std::wstring& text, std::string& target);
std::string cm_wide_to_gbk(const std::wstring& text);
std::string cm_wide_to_ansi(const std::wstring& text);
std::string cm_utf8_to_chs(const std::string& text);
// Buffer from malloc (the caller frees it); null for a null text.
char* cm_ansi_to_utf8_malloc(const char* text);

// Single characters of the double-byte code page (GBK).
// One UTF-16 unit to at most 2 GBK bytes; the number of bytes written, 0 on failure.
int cm_wchar_to_ansi(char out[2], char16_t unit);
// Two GBK bytes (one double-byte character) to one UTF-16 unit; units written (0 or 1).
int cm_ansi_pair_to_wchar(char16_t* out, const char in[2]);
// One three-byte UTF-8 sequence to one UTF-16 unit, low byte first.
void cm_utf8_triplet_to_utf16(unsigned char out[2], const unsigned char in[3]);
// One UTF-16 unit (low byte first) to a three-byte UTF-8 sequence.
void cm_utf16_to_utf8_triplet(unsigned char out[3], const unsigned char in[2]);

// ANSI <-> UTF-8: copies up to the first zero byte.
std::string cm_ansi_to_utf8(const std::string& text);
void cm_ansi_to_utf8_into(std::string& target, const std::string& text);
void cm_ansi_to_utf8_buf(std::string& target, const char* bytes, size_t length);
std::string cm_utf8_to_ansi(const std::string& text);
void cm_utf8_to_ansi_into(std::string& target, const std::string& text);
void cm_utf8_to_ansi_buf(std::string& target, const char* bytes, size_t length);

// GBK <-> UTF-8, tolerant of broken input: conversion stops at the first zero byte;
// a lead byte or sequence cut short by the end of the input is dropped; a character
// that cannot be converted becomes "?". Never reads past `length`.
std::string cm_gbk_to_utf8(const std::string& text);
void cm_gbk_to_utf8_buf(std::string& target, const char* bytes, size_t length);
std::string cm_utf8_to_gbk(const std::string& text);
void cm_utf8_to_gbk_buf(std::string& target, const char* bytes, size_t length);
