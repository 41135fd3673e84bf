#!/usr/bin/env bash
# Runs one command inside a virtual machine that has the kernel's ALSA
# sequencer and MIDI drivers, which the machines we build on lack. The
# machine boots the installed Debian kernel on this machine's own root file
# system, shared read-only over 9p, so the command sees the same programs and
# build folder at the same paths; /tmp, /run, /dev/shm and $HOME are fresh
# tmpfs inside. Besides the console the machine has a 16550 UART at 0x3e8
# (irq 5) whose line leads nowhere: snd-serial-u16550 makes it a MIDI
# interface as the kernel shows hardware, a raw device under a sequencer
# client of snd-seq-midi ("Serial MIDI 1"), which the VirMIDI ports are not.
# Prints the command's output and ends with its exit status.
#
# Usage: tools/alsa-vm.sh [--dir DIR] [--modules "MOD..."] [--timeout SECONDS] -- COMMAND [ARG...]
#   --dir       keeps the initramfs (built once) and the runs' scratch folders
#               (default build/alsa-vm)
#   --modules   kernel modules loaded before the command
#               (default "snd-seq-dummy snd-virmidi snd-serial-u16550":
#               VirMIDI on card 0, the serial interface on card 1)
#   --timeout   the whole run, boot included (default 600)
# The command runs as root in the caller's working folder, with the caller's
# PATH and its VARNOCK_*, GTEST_*, QT_* and JACK_* variables. When the
# machine cannot be booted, or ends without the command's status, the reason
# goes to standard error and the exit status is 1: a test run through it
# fails, never passes or skips unseen.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
dir=build/alsa-vm
modules="snd-seq-dummy snd-virmidi snd-serial-u16550"
timeout=600
while [ $# -gt 0 ]; do
  case $1 in
  --dir) dir=$2; shift 2 ;;
  --modules) modules=$2; shift 2 ;;
  --timeout) timeout=$2; shift 2 ;;
  --) shift; break ;;
  *) echo "alsa-vm: unknown option '$1'" >&2; exit 2 ;;
  esac
done
[ $# -gt 0 ] || { echo "alsa-vm: no command given" >&2; exit 2; }

fail() {
  echo "alsa-vm: cannot run the command in a virtual machine: $*" >&2
  exit 1
}

for tool in qemu-system-x86_64 mkinitramfs; do
  command -v "$tool" >/dev/null || PATH=$PATH:/usr/sbin command -v "$tool" >/dev/null ||
    fail "$tool is missing (tools/install-deps.sh installs it)"
done
PATH=$PATH:/usr/sbin

# The newest installed kernel whose modules are there too.
kernel=""
for image in $(ls /boot/vmlinuz-* 2>/dev/null | sort -V); do
  version=${image#/boot/vmlinuz-}
  [ -r "$image" ] && [ -d "/lib/modules/$version" ] && kernel=$version
done
[ -n "$kernel" ] || fail "no readable /boot/vmlinuz-* with its /lib/modules (linux-image-amd64)"

mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
initrd=$dir/initrd-$kernel.img
# Built once; the lock keeps parallel runs from building it together.
(
  flock 9
  if [ ! -s "$initrd" ]; then
    conf=$(mktemp -d "$dir/initramfs-conf.XXXXXX")
    trap 'rm -rf "$conf"' EXIT
    mkdir -p "$conf/conf.d" "$conf/hooks" "$conf/scripts"
    printf 'MODULES=list\nBUSYBOX=n\nCOMPRESS=gzip\nRUNSIZE=10%%\nFSTYPE=auto\n' >"$conf/initramfs.conf"
    printf '%s\n' virtio_pci netfs 9pnet 9pnet_virtio 9p >"$conf/modules"
    mkinitramfs -d "$conf" -o "$initrd.new" "$kernel" >"$dir/mkinitramfs.log" 2>&1 ||
      { echo "mkinitramfs failed: $(tail -n 3 "$dir/mkinitramfs.log")" >"$dir/initrd.error"; exit 1; }
    mv "$initrd.new" "$initrd"
  fi
) 9>"$dir/initrd.lock" || fail "$(cat "$dir/initrd.error" 2>/dev/null || echo "the initramfs could not be made")"

job=$(mktemp -d "$dir/run.XXXXXX")
trap 'rm -rf "$job"' EXIT

# The command and its surroundings, quoted for the shell inside.
{
  echo "export PATH=$(printf %q "$PATH")"
  for name in $(compgen -e); do
    case $name in
    VARNOCK_* | GTEST_* | QT_* | JACK_*) echo "export $name=$(printf %q "${!name}")" ;;
    esac
  done
  echo "cd $(printf %q "$PWD") || exit 1"
  printf '%q ' "$@"
  echo
} >"$job/command.sh"
echo "$modules" >"$job/modules"

started=$(date +%s.%N)
status=0
timeout --kill-after=10 "$timeout" qemu-system-x86_64 \
  -accel tcg,thread=multi -smp 2 -m 1536 -nographic -no-reboot -nodefaults -serial stdio \
  -chardev null,id=midi -device isa-serial,chardev=midi,iobase=0x3e8,irq=5 \
  -kernel "/boot/vmlinuz-$kernel" -initrd "$initrd" \
  -virtfs local,path=/,mount_tag=hostroot,security_model=none,readonly=on,multidevs=remap \
  -virtfs "local,path=$job,mount_tag=job,security_model=none" \
  -append "root=hostroot rootfstype=9p rootflags=trans=virtio,version=9p2000.L ro init=$here/alsa-vm-init.sh console=ttyS0 panic=-1 quiet loglevel=3" \
  </dev/null >"$job/console.log" 2>&1 || status=$?
ended=$(date +%s.%N)

[ -f "$job/stdout" ] && cat "$job/stdout"
[ -f "$job/stderr" ] && cat "$job/stderr" >&2
if [ -f "$job/ran" ]; then
  awk -v s="$started" -v e="$ended" -v r="$(cat "$job/ran")" -v k="$kernel" 'BEGIN {
    printf "alsa-vm: the command ran %.1f s; boot and power-off %.1f s (kernel %s)\n", r, e - s - r, k }' >&2
fi
if [ ! -f "$job/status" ]; then
  [ "$status" -eq 124 ] && fail "it did not end within $timeout s"
  fail "the machine ended without the command's status (qemu status $status); its console:
$(tail -n 20 "$job/console.log")"
fi
if [ -f "$job/error" ]; then
  fail "$(cat "$job/error")"
fi
exit "$(cat "$job/status")"
