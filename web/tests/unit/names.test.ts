import { describe, expect, it } from 'vitest';
import { datasetFileName } from '../../src/components/TransferView';
import { localTime } from '../../src/components/AuditView';
import type { Identity } from '../../src/types';
import identity from '../fixtures/identity.json';

const at = new Date(2026, 11, 13, 9, 5);

describe('dataset file name', () => {
  it('names the device by its tag and the time of the upload', () => {
    expect(datasetFileName(identity as Identity, at)).toBe('quendal-PI-101-20261213-0905.json');
  });
  it.each([
    ['../../etc/x', 'quendal-.._.._etc_x-20261213-0905.json'],
    ['TANK 01/A', 'quendal-TANK_01_A-20261213-0905.json'],
    ['   ', 'quendal-device-20261213-0905.json'],
  ])('keeps a tag %j to characters a file name can hold', (tag, name) => {
    const id = { ...identity, device: { ...identity.device, tag } } as Identity;
    expect(datasetFileName(id, at)).toBe(name);
  });
  it('names an offline page\'s file without a tag', () => {
    expect(datasetFileName({ ...identity, device: null } as Identity, at)).toBe('quendal-device-20261213-0905.json');
  });
});

describe('audit time', () => {
  it('shows local time and leaves a text it cannot read as it is', () => {
    expect(localTime(new Date(2026, 11, 13, 9, 5, 7).toISOString())).toBe('2026-12-13 09:05:07');
    expect(localTime('yesterday')).toBe('yesterday');
  });
});
