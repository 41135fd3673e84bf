#!/bin/sh
# The first process of tools/alsa-vm.sh's virtual machine: mounts what a
# read-only root lacks, loads the modules asked for, runs the command from
# the job share and powers the machine off. Everything it leaves for the
# host goes to the job share: the command's output, its status, how long it
# ran, or the reason it could not run.
PATH=/usr/sbin:/usr/bin:/sbin:/bin
mountpoint -q /proc || mount -t proc proc /proc
mountpoint -q /sys || mount -t sysfs sysfs /sys
mountpoint -q /dev || mount -t devtmpfs devtmpfs /dev
mkdir -p /dev/shm /dev/pts
mount -t tmpfs tmpfs /dev/shm
mount -t devpts devpts /dev/pts
for writable in /tmp /run /var/tmp /mnt /root; do
  mount -t tmpfs tmpfs "$writable"
done
mkdir /mnt/job
mount -t 9p -o trans=virtio,version=9p2000.L job /mnt/job
job=/mnt/job
export HOME=/root XDG_RUNTIME_DIR=/run/user
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
ip link set lo up 2>/dev/null

power_off() {
  sync
  echo o >/proc/sysrq-trigger
  sleep 10
}

if [ ! -f "$job/command.sh" ]; then
  power_off
fi
# The spare UART, taken from the serial driver for snd-serial-u16550.
release_uart() {
  for device in /sys/bus/pnp/devices/*; do
    if grep -q "io 0x3e8" "$device/resources" 2>/dev/null; then
      echo "${device##*/}" >/sys/bus/pnp/drivers/serial/unbind
    fi
  done
}

for module in $(cat "$job/modules"); do
  options=""
  if [ "$module" = snd-serial-u16550 ]; then
    release_uart
    options="port=0x3e8 irq=5"
  fi
  if ! reason=$(modprobe "$module" $options 2>&1); then
    echo "modprobe $module failed: $reason" >"$job/error"
    echo 1 >"$job/status"
    power_off
  fi
done

start=$(cut -d' ' -f1 /proc/uptime)
sh "$job/command.sh" >"$job/stdout" 2>"$job/stderr"
status=$?
end=$(cut -d' ' -f1 /proc/uptime)
echo "$end $start" | awk '{ print $1 - $2 }' >"$job/ran"
echo "$status" >"$job/status"
power_off
