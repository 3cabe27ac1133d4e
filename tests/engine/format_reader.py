#!/usr/bin/env python3
"""An independent reader and writer of the containers, written from
docs/FORMAT.md alone: it rebuilds every test vector there from its inputs,
compares the bytes, and opens each container again.

usage: format_reader.py FORMAT.md
       format_reader.py seal1 NAME PASSWORD PLAINFILE OUTFILE
                        (a format-1 container with any stored name, even one
                        our writers refuse: tests of the readers use it)
"""
import hashlib
import re
import struct
import sys

from cryptography.hazmat.primitives.ciphers.aead import AESGCM

MAGIC2 = b"KAGIROKU"
CHUNK = 65536
TAG = 16


def vectors(text):
    for block in re.findall(r"```vector\n(.*?)```", text, re.S):
        fields, lines = {}, block.splitlines()
        for i, line in enumerate(lines):
            key, _, value = line.partition(":")
            if key == "container":
                fields[key] = bytes.fromhex("".join(lines[i + 1:]))
                break
            fields[key] = value.strip()
        yield fields


def nonce(prefix, counter, kind):
    return prefix + struct.pack(">I", counter) + bytes([kind])


def seal2(v):
    password = v["password"].encode("utf-8")
    name = v["name"].encode("utf-8")
    log_n, salt = int(v["logN"]), bytes.fromhex(v["salt"])
    prefix, stub = bytes.fromhex(v["nonce-prefix"]), bytes.fromhex(v["stub"])
    plain = bytes.fromhex(v["plaintext"])
    key = hashlib.scrypt(password, salt=salt, n=1 << log_n, r=8, p=1, dklen=32, maxmem=1 << 30)
    aead = AESGCM(key)
    name_plain = struct.pack("<H", len(name)) + name
    name_plain += bytes(-len(name_plain) % 64)
    header = MAGIC2 + bytes([2, 0, log_n, 8, 1]) + salt + prefix + struct.pack("<H", len(name_plain) + TAG)
    out = stub + header + aead.encrypt(nonce(prefix, 0, 2), name_plain, header)
    pieces = [plain[i:i + CHUNK] for i in range(0, len(plain), CHUNK)] or [b""]
    for i, piece in enumerate(pieces):
        out += aead.encrypt(nonce(prefix, i, 1 if i == len(pieces) - 1 else 0), piece, None)
    if stub:
        out += struct.pack("<H", len(stub))
    return out


def open2(data, password):
    start, end = 0, len(data)
    if not data.startswith(MAGIC2):
        (stub,) = struct.unpack("<H", data[-2:])
        assert data[stub:stub + 8] == MAGIC2, "no container"
        start, end = stub, len(data) - 2
    header = data[start:start + 38]
    version, flags, log_n, r, p = header[8:13]
    assert (version, flags, r, p) == (2, 0, 8, 1) and 10 <= log_n <= 20
    salt, prefix = header[13:29], header[29:36]
    (block_size,) = struct.unpack("<H", header[36:38])
    key = hashlib.scrypt(password, salt=salt, n=1 << log_n, r=8, p=1, dklen=32, maxmem=1 << 30)
    aead = AESGCM(key)
    at = start + 38
    name_plain = aead.decrypt(nonce(prefix, 0, 2), data[at:at + block_size], header)
    (length,) = struct.unpack("<H", name_plain[:2])
    name = name_plain[2:2 + length].decode("utf-8")
    at += block_size
    plain, counter = b"", 0
    while True:
        piece = data[at:min(at + CHUNK + TAG, end)]
        last = at + len(piece) == end
        plain += aead.decrypt(nonce(prefix, counter, 1 if last else 0), piece, None)
        at += len(piece)
        counter += 1
        if last:
            return name, plain


def cipher1(password, block, decipher):
    p, n = password, len(block)
    if not p:
        return bytes(block)
    c = 0
    for x in p:
        c ^= x
    b = bytearray(block)
    if len(p) > n:
        for i in range(len(p)):
            b[i % n] ^= p[i] ^ c
        return bytes(b)
    for i in range(n):
        s = (i + c) % 8
        k = p[i % len(p)] ^ c
        if decipher:
            b[i] = (((b[i] >> s) | (b[i] << (8 - s))) & 0xFF) ^ k
        else:
            v = b[i] ^ k
            b[i] = ((v << s) | (v >> (8 - s))) & 0xFF
    return bytes(b)


def seal1(v):
    password = v["password"].encode("cp932")
    name = v["name"].encode("cp932")
    plain = bytes.fromhex(v["plaintext"])
    out = b"KagiRoku" + b"\x0a" + cipher1(password, b"KagiRoku", False)
    out += bytes([len(name)]) + cipher1(password, name, False)
    for i in range(0, len(plain), 10240):
        out += cipher1(password, plain[i:i + 10240], False)
    return out + bytes([len(password) % 256])


def open1(data, password):
    assert data[:8] == b"KagiRoku" and data[-1] == len(password)
    assert cipher1(password, data[9:17], True) == b"KagiRoku"
    n = data[17]
    name = cipher1(password, data[18:18 + n], True).decode("cp932")
    body = data[18 + n:-1]
    plain = b"".join(cipher1(password, body[i:i + 10240], True) for i in range(0, len(body), 10240))
    return name, plain


def main():
    if sys.argv[1] == "seal1":
        plain = open(sys.argv[4], "rb").read()
        v = {"name": sys.argv[2], "password": sys.argv[3], "plaintext": plain.hex()}
        open(sys.argv[5], "wb").write(seal1(v))
        return
    text = open(sys.argv[1], encoding="utf-8").read()
    count = 0
    for v in vectors(text):
        if v["format"] == "2":
            built, (name, plain) = seal2(v), open2(v["container"], v["password"].encode("utf-8"))
        else:
            built, (name, plain) = seal1(v), open1(v["container"], v["password"].encode("cp932"))
        assert built == v["container"], "vector %s: bytes differ" % v["name"]
        assert name == v["name"] and plain == bytes.fromhex(v["plaintext"]), v["name"]
        count += 1
    assert count, "no vectors found"
    print("ok: %d vectors" % count)


if __name__ == "__main__":
    main()
