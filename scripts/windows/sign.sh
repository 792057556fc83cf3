#!/usr/bin/env bash
# Signs Windows programs and installers (Authenticode, osslsigncode) in place
# when VELMORA_SIGN_PKCS12 names a code-signing certificate with its key
# (PKCS#12) and VELMORA_SIGN_PASSWORD holds its password; does nothing
# without them. The signature is timestamped when VELMORA_SIGN_TIMESTAMP_URL
# names a timestamp server, so it outlives the certificate.
#   scripts/windows/sign.sh FILE...
set -euo pipefail
[ -n "${VELMORA_SIGN_PKCS12:-}" ] || exit 0
if [ ! -r "$VELMORA_SIGN_PKCS12" ]; then
    echo "sign.sh: cannot read the certificate $VELMORA_SIGN_PKCS12" >&2
    exit 1
fi
timestamp=()
[ -n "${VELMORA_SIGN_TIMESTAMP_URL:-}" ] && timestamp=(-ts "$VELMORA_SIGN_TIMESTAMP_URL")
for file in "$@"; do
    # The password is read from the environment, never from the command line,
    # where other users of the machine could read it.
    osslsigncode sign -pkcs12 "$VELMORA_SIGN_PKCS12" -readpass <(printf '%s' "${VELMORA_SIGN_PASSWORD:-}") \
        -h sha256 -n VELMORA "${timestamp[@]}" \
        -in "$file" -out "$file.signed" >/dev/null
    mv "$file.signed" "$file"
done
