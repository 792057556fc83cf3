#!/usr/bin/env bash
# Makes a self-made code-signing certificate for two days in DIR and prints
# the variables that have scripts/windows/build.sh sign with it, so CI
# proves the release path before a real certificate exists:
#   eval "$(scripts/windows/throwaway-certificate.sh DIR)"
# VELMORA_SIGN_CA names the certificate for `osslsigncode verify -CAfile`.
set -euo pipefail
dir=$1
mkdir -p "$dir"
password=$(openssl rand -hex 16)
openssl req -x509 -newkey rsa:3072 -nodes -days 2 -subj "/O=VELMORA/CN=VELMORA throwaway code signing" \
    -addext extendedKeyUsage=codeSigning -addext keyUsage=digitalSignature \
    -keyout "$dir/key.pem" -out "$dir/certificate.pem" >/dev/null 2>&1
VELMORA_SIGN_PASSWORD=$password openssl pkcs12 -export -inkey "$dir/key.pem" \
    -in "$dir/certificate.pem" -out "$dir/signing.p12" -passout env:VELMORA_SIGN_PASSWORD
rm -f "$dir/key.pem"
printf 'export VELMORA_SIGN_PKCS12=%q VELMORA_SIGN_PASSWORD=%q VELMORA_SIGN_CA=%q\n' \
    "$dir/signing.p12" "$password" "$dir/certificate.pem"
