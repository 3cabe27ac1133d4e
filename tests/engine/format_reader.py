#!/usr/bin/env python3
"""An independent reader and writer of the containers, written from
docs/FORMAT.md alone: it rebuilds every test vector there from its inputs,
compares the bytes, and opens each container again.

usage: format_reader.py FORMAT.md
       format_reader.py seal1|seal2 NAME PASSWORD PLAINFILE OUTFILE
                        (a format-1 or format-2 container with any stored
                        name, even one our writers refuse: tests of the
                        readers use it; format 2 at LogN 10)
"""
import hashlib
import os
import re
import struct
import sys
import zlib

from cryptography.exceptions import InvalidTag
from cryptography.hazmat.primitives.ciphers.aead import AESGCM

MAGIC2 = b"KAGIROKU"
HEADER = 74
CHUNK = 65536
TAG = 16


def vectors(text, folder):
    """Each vector block; a plaintext given as a pattern (byte i is i mod 251)
    and a container given as a file beside the document are loaded."""
    for block in re.findall(r"```vector\n(.*?)```", text, re.S):
        fields, lines = {}, block.splitlines()
        for i, line in enumerate(lines):
            key, _, value = line.partition(":")
            if key == "container":
                fields[key] = bytes.fromhex("".join(lines[i + 1:]))
                break
            fields[key] = value.strip()
        if "plaintext-pattern" in fields:
            fields["plaintext"] = bytes(i % 251 for i in range(int(fields["plaintext-pattern"]))).hex()
        if "container-file" in fields:
            fields["container"] = open(os.path.join(folder, fields["container-file"]), "rb").read()
            digest = hashlib.sha256(fields["container"]).hexdigest()
            assert digest == fields["container-sha256"], "vector %s: container file" % fields["name"]
        yield fields


def nonce(prefix, counter, kind):
    return prefix + struct.pack(">I", counter) + bytes([kind])


def derive(password, salt, log_n):
    out = hashlib.scrypt(password, salt=salt, n=1 << log_n, r=8, p=1, dklen=64, maxmem=(1 << 31) - 1)
    return out[:32], out[32:]


def seal2(v):
    password = v["password"].encode("utf-8")
    name = v["name"].encode("utf-8")
    log_n, salt = int(v["logN"]), bytes.fromhex(v["salt"])
    prefix, stub = bytes.fromhex(v["nonce-prefix"]), bytes.fromhex(v["stub"])
    plain = bytes.fromhex(v["plaintext"])
    key, commitment = derive(password, salt, log_n)
    aead = AESGCM(key)
    name_plain = struct.pack("<H", len(name)) + name
    name_plain += bytes(-len(name_plain) % 64)
    header = MAGIC2 + bytes([2, 0, log_n, 8, 1]) + salt + prefix + struct.pack("<H", len(name_plain) + TAG)
    header += commitment
    header += struct.pack("<I", zlib.crc32(header))
    out = stub + header + aead.encrypt(nonce(prefix, 0, 2), name_plain, header)
    pieces = [plain[i:i + CHUNK] for i in range(0, len(plain), CHUNK)] or [b""]
    for i, piece in enumerate(pieces):
        out += aead.encrypt(nonce(prefix, i, 1 if i == len(pieces) - 1 else 0), piece, None)
    if stub:
        out += struct.pack("<H", len(stub))
    return out


class Refused(Exception):
    """A reader's refusal: the check's words and the offset in the file it names."""


def open2(data, password):
    """Opens a container making the document's checks in its order."""
    start, end = 0, len(data)
    if not data.startswith(MAGIC2):
        if len(data) < 2 + HEADER:
            raise Refused("not a container", None)
        (stub,) = struct.unpack("<H", data[-2:])
        if stub == 0 or stub + HEADER + 2 > len(data) or data[stub:stub + 8] != MAGIC2:
            raise Refused("not a container", None)
        start, end = stub, len(data) - 2
    header = data[start:start + HEADER]
    if len(header) < 9:
        raise Refused("damaged header", start)
    if header[8] > 2:
        raise Refused("made by a newer version", start + 8)
    if header[8] < 2:
        raise Refused("damaged header", start + 8)
    if len(header) < HEADER:
        raise Refused("damaged header", start)
    if struct.unpack("<I", header[70:74])[0] != zlib.crc32(header[:70]):
        raise Refused("damaged header", start + 70)
    flags, log_n, r, p = header[9:13]
    if flags:
        raise Refused("made by a newer version", start + 9)
    if not (10 <= log_n <= 20 and r == 8 and p == 1):
        raise Refused("parameters out of range", start + 10)
    salt, prefix = header[13:29], header[29:36]
    (block_size,) = struct.unpack("<H", header[36:38])
    if block_size < TAG or (block_size - TAG) % 64 or not 64 <= block_size - TAG <= 1088:
        raise Refused("damaged header", start + 36)
    first = start + HEADER + block_size
    if first + TAG > end:
        raise Refused("cut short", first)
    key, commitment = derive(password, salt, log_n)
    if commitment != header[38:70]:
        raise Refused("wrong password", None)
    aead = AESGCM(key)
    try:
        name_plain = aead.decrypt(nonce(prefix, 0, 2), data[start + HEADER:first], header)
    except InvalidTag:
        raise Refused("damaged header", start + HEADER)
    (length,) = struct.unpack("<H", name_plain[:2])
    if not 1 <= length <= len(name_plain) - 2 or any(name_plain[2 + length:]):
        raise Refused("damaged header", start + HEADER)
    name = name_plain[2:2 + length].decode("utf-8")
    at, plain, counter = first, b"", 0
    while True:
        piece = data[at:min(at + CHUNK + TAG, end)]
        last = at + len(piece) == end
        if len(piece) < TAG or (counter and len(piece) == TAG) or counter >= 1 << 32:
            raise Refused("damaged", at)
        try:
            plain += aead.decrypt(nonce(prefix, counter, 1 if last else 0), piece, None)
        except InvalidTag:
            raise Refused("damaged", at)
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


def check_derived(v):
    """The vector's scrypt output and header check value, where it gives them."""
    key, commitment = derive(v["password"].encode("utf-8"), bytes.fromhex(v["salt"]), int(v["logN"]))
    start = len(bytes.fromhex(v["stub"]))
    header = v["container"][start:start + HEADER]
    assert "key" not in v or bytes.fromhex(v["key"]) == key, "vector %s: key" % v["name"]
    assert "commitment" not in v or bytes.fromhex(v["commitment"]) == commitment == header[38:70], v["name"]
    assert "header-check" not in v or bytes.fromhex(v["header-check"]) == header[70:74], v["name"]


def check_refusals(v):
    """A wrong password, and each header byte changed, are each told apart."""
    data, password = v["container"], v["password"].encode("utf-8")
    start = len(bytes.fromhex(v["stub"]))

    def refusal(changed, pw=password):
        try:
            open2(changed, pw)
        except Refused as refused:
            return refused.args
        return None

    assert refusal(data, b"not the password") == ("wrong password", None), v["name"]
    for at in range(start + 8, start + HEADER):
        changed = bytearray(data)
        changed[at] ^= 0x01
        words, offset = refusal(bytes(changed))
        assert words != "wrong password" and offset is not None, (v["name"], at, words)
    # The header and the name block alone: refused before any key.
    first = start + HEADER + struct.unpack("<H", data[start + 36:start + 38])[0]
    cut = data[:first] + (data[-2:] if start else b"")
    assert refusal(cut, None) == ("cut short", first), v["name"]


def main():
    if sys.argv[1] in ("seal1", "seal2"):
        plain = open(sys.argv[4], "rb").read()
        v = {"name": sys.argv[2], "password": sys.argv[3], "plaintext": plain.hex()}
        if sys.argv[1] == "seal2":
            v.update({"logN": "10", "salt": os.urandom(16).hex(), "nonce-prefix": os.urandom(7).hex(), "stub": ""})
        open(sys.argv[5], "wb").write(seal1(v) if sys.argv[1] == "seal1" else seal2(v))
        return
    text = open(sys.argv[1], encoding="utf-8").read()
    count = 0
    for v in vectors(text, os.path.dirname(os.path.abspath(sys.argv[1]))):
        if v["format"] == "2":
            built, (name, plain) = seal2(v), open2(v["container"], v["password"].encode("utf-8"))
            check_derived(v)
            check_refusals(v)
        else:
            built, (name, plain) = seal1(v), open1(v["container"], v["password"].encode("cp932"))
        assert built == v["container"], "vector %s: bytes differ" % v["name"]
        assert name == v["name"] and plain == bytes.fromhex(v["plaintext"]), v["name"]
        count += 1
    assert count, "no vectors found"
    print("ok: %d vectors" % count)


if __name__ == "__main__":
    main()
